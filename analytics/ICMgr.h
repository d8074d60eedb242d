// The analytics dispatcher: the one entry point through which the game reports analytics events.
// Start here for analytics. Each call is offered to every back-end whose service its mask selects
// (IcSdkEnum.h); the back-ends come from the enabled configuration assets of the resource folder
// "InformationCollection" (ICConfigBase.h). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analytics/ICConfigBase.h"
#include "analytics/ICMgrBase.h"
#include "analytics/IcSdkEnum.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace InformationCollection {

class ICMgr : public platform::Component {
public:
    enum class FunctionStructEnum : int32_t { SendEvent_KEY = 0, SendEvent_KEY_VALUE = 1, SendEvent_DICT = 2, BuyEvent = 3 };

    // One call's arguments; only the fields of its kind are set.
    struct FunctionStruct {
        IcSdkEnum icSdkEnum = IcSdkEnum::All;
        std::string key;                          // kinds 0 and 1
        std::string value;                        // kind 1
        std::string eventName;                    // kind 2
        std::map<std::string, std::string> dict;  // kind 2
        std::string commodityName;                // kind 3
        float price = 0.0f;                       // kind 3
        CurrencyEnum currencyEnum = CurrencyEnum::USD;  // kind 3
    };

    // The one instance: on first call a new object "ICMgr", kept across scene loads, then Init().
    // It lives with the current engine; a later engine gets a fresh one.
    static ICMgr* Creat();
    static platform::Ref<ICMgr> _ins;

    // Rebuilds ICBases from the configuration assets: every enabled one makes its back-end (in the
    // loader's order, by file name), which is then given its configuration.
    void Init();

    void SendEvent(const std::string& key, IcSdkEnum icSdkEnum);
    void SendEvent(const std::string& key, const std::string& value, IcSdkEnum icSdkEnum);
    void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& dict, IcSdkEnum icSdkEnum);
    void BuyEvent(const std::string& commodityName, float price, IcSdkEnum icSdkEnum, CurrencyEnum currencyEnum);
    // The dispatcher itself: offers the call to each back-end in order that the mask selects.
    void FiltrationSdk(const FunctionStruct& functionStruct, FunctionStructEnum functionStructEnum);
    // Close() on every back-end in order (also on application quit).
    void Close();

    // The back-ends in creation order.
    std::vector<std::unique_ptr<ICMgrBase>> ICBases;

    // The dispatched calls, newest kSentCapacity kept (the --trace analytics hook and tests read it).
    struct Dispatched {
        FunctionStructEnum kind;
        FunctionStruct call;
    };
    static constexpr std::size_t kSentCapacity = 1024;
    const std::vector<Dispatched>& Sent() const { return m_Sent; }
    // Called for every dispatched call of any instance. Null removes it.
    static void SetObserver(std::function<void(const Dispatched&)> observer);

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    std::vector<std::shared_ptr<ICConfigBase>> m_Configs;  // the assets the back-ends were made from
    std::vector<Dispatched> m_Sent;
};

}  // namespace InformationCollection
