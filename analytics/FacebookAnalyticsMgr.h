// The app-events back-end: sends wait in delayActions until the client is initialised and go out,
// in call order, with the first send after that.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "analytics/ICMgrBase.h"
#include "platform/services/AppEventsClient.h"

namespace IC::Analytics {

class FacebookAnalyticsMgr : public InformationCollection::ICMgrBase {
public:
    // Uses the current app-events client (platform::AppEvents::Client()).
    FacebookAnalyticsMgr();
    explicit FacebookAnalyticsMgr(std::shared_ptr<platform::AppEventsClient> client);

    InformationCollection::IcSdkEnum GetIcSdkEnum() const override { return InformationCollection::IcSdkEnum::FacebookAnalytics; }
    // Activates the app, after initialising the client when it is not initialised yet. The
    // configuration is not read.
    void Init(const InformationCollection::ICConfigBase& config) override;
    void SendEvent(const std::string& key) override;
    void SendEvent(const std::string& key, const std::string& value) override;
    void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& dict) override;
    void BuyEvent(const std::string& commodityName, float price, InformationCollection::CurrencyEnum currencyEnum) override;
    // On resume, the same as Init.
    void OnPauseChanged(bool pauseStatus) override;

    // Queues `action`; when the client is initialised, runs every queued action in order and
    // empties the queue. Nothing flushes the queue when initialisation completes by itself.
    void SendDetection(std::function<void()> action);

    // Pending sends, in call order.
    std::vector<std::function<void()>> delayActions;

private:
    void InitClient();

    std::shared_ptr<platform::AppEventsClient> m_Client;
};

}  // namespace IC::Analytics
