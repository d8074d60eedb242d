// The analytics dispatcher: the one entry point through which the game reports analytics events.
// For now it records each dispatched call (the back-ends of the analytics services land later).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace InformationCollection {

enum class IcSdkEnum : int32_t {
    All = 0, Kivu = 1, AppsFlyer = 2, FacebookAnalytics = 4, TalkingData = 8, AppsFlyerProcessing = 16,
    Velmora = 32, Adjust = 64, TalkingDataGame = 128, TalkingDataApp = 256, Tenjin = 512,
    GameAnalytics = 1024, Umeng = 2048,
};

enum class CurrencyEnum : int32_t { USD = 0, CNY = 1, EUR = 2 };

class ICMgr : public platform::Component {
public:
    enum class FunctionStructEnum : int32_t { SendEvent_KEY = 0, SendEvent_KEY_VALUE = 1, SendEvent_DICT = 2, BuyEvent = 3 };

    // One call's arguments; only the fields of its kind are set.
    struct FunctionStruct {
        IcSdkEnum icSdkEnum = IcSdkEnum::All;
        std::string key;
        std::string value;
        std::string eventName;
        std::map<std::string, std::string> dict;
        std::string commodityName;
        float price = 0.0f;
        CurrencyEnum currencyEnum = CurrencyEnum::USD;
    };

    // The one instance: on first call a new object "ICMgr", kept across scene loads, then Init().
    static ICMgr* Creat();
    void Init();

    void SendEvent(const std::string& key, IcSdkEnum icSdkEnum);
    void FiltrationSdk(const FunctionStruct& functionStruct, FunctionStructEnum functionStructEnum);

    // Every dispatched call, in order (the --trace analytics hook and tests read it).
    struct Dispatched {
        FunctionStructEnum kind;
        FunctionStruct call;
    };
    const std::vector<Dispatched>& Sent() const { return m_Sent; }
    static void SetObserver(std::function<void(const Dispatched&)> observer);

private:
    std::vector<Dispatched> m_Sent;
};

}  // namespace InformationCollection
