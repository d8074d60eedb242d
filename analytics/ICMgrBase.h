// The base of the analytics back-ends: one per service, each turning a dispatched call into its
// service client's requests. Main thread only.
#pragma once

#include <map>
#include <string>

#include "analytics/ICConfigBase.h"
#include "analytics/IcSdkEnum.h"

namespace InformationCollection {

class ICMgrBase {
public:
    virtual ~ICMgrBase() = default;
    // The back-end's own single service bit.
    virtual IcSdkEnum GetIcSdkEnum() const = 0;
    // Starts the service client from its configuration.
    virtual void Init(const ICConfigBase& config) = 0;
    virtual void SendEvent(const std::string& key) = 0;
    virtual void SendEvent(const std::string& key, const std::string& value) = 0;
    virtual void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& dict) = 0;
    virtual void BuyEvent(const std::string& /*commodityName*/, float /*price*/, CurrencyEnum /*currencyEnum*/) {}
    // Once per frame.
    virtual void OnUpdate() {}
    // When the application quits.
    virtual void Close() {}
    // true when the application is paused, false when it resumes.
    virtual void OnPauseChanged(bool /*pauseStatus*/) {}
};

}  // namespace InformationCollection
