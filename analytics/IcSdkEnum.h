// The analytics services as bit flags (a mask selects back-ends) and the purchase currencies.
#pragma once

#include <cstdint>

namespace InformationCollection {

// 0 (All) is special: every back-end. The other members are single bits.
enum class IcSdkEnum : int32_t {
    All = 0, Kivu = 1, AppsFlyer = 2, FacebookAnalytics = 4, TalkingData = 8, AppsFlyerProcessing = 16,
    Velmora = 32, Adjust = 64, TalkingDataGame = 128, TalkingDataApp = 256, Tenjin = 512,
    GameAnalytics = 1024, Umeng = 2048,
};

constexpr IcSdkEnum operator|(IcSdkEnum a, IcSdkEnum b) {
    return static_cast<IcSdkEnum>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// True when `mask` selects the back-end of `service`: mask All, or every bit of `service` in `mask`.
constexpr bool SelectsService(IcSdkEnum mask, IcSdkEnum service) {
    const int32_t m = static_cast<int32_t>(mask);
    const int32_t s = static_cast<int32_t>(service);
    return m == 0 || (m & s) == s;
}

enum class CurrencyEnum : int32_t { USD = 0, CNY = 1, EUR = 2 };

// The currency code a service receives: "USD", "CNY", "EUR" ("Unknown" for another value).
const char* CurrencyName(CurrencyEnum currency);

}  // namespace InformationCollection
