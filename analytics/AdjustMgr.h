// The attribution back-end: plain events and purchases become tracked events; calls with a value
// or a map have no counterpart at this service and are ignored.
#pragma once

#include <memory>

#include "analytics/ICMgrBase.h"
#include "platform/services/AttributionClient.h"

namespace IC::Adjust {

class AdjustMgr : public InformationCollection::ICMgrBase {
public:
    // Uses the current attribution client (platform::Attribution::Client()).
    AdjustMgr();
    explicit AdjustMgr(std::shared_ptr<platform::AttributionClient> client);

    InformationCollection::IcSdkEnum GetIcSdkEnum() const override { return InformationCollection::IcSdkEnum::Adjust; }
    // Starts the client with an AdjustConfig's token, log level and environment. Another kind of
    // configuration logs a warning and leaves the client unstarted.
    void Init(const InformationCollection::ICConfigBase& config) override;
    void SendEvent(const std::string& key) override;
    void SendEvent(const std::string& key, const std::string& value) override;
    void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& dict) override;
    void BuyEvent(const std::string& commodityName, float price, InformationCollection::CurrencyEnum currencyEnum) override;

private:
    std::shared_ptr<platform::AttributionClient> m_Client;
};

}  // namespace IC::Adjust
