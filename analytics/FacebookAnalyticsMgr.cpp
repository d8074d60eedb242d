// The app-events back-end and its queue of sends.
#include "analytics/FacebookAnalyticsMgr.h"

#include <utility>

namespace IC::Analytics {
using InformationCollection::CurrencyEnum;

FacebookAnalyticsMgr::FacebookAnalyticsMgr() : FacebookAnalyticsMgr(platform::AppEvents::Client()) {}

FacebookAnalyticsMgr::FacebookAnalyticsMgr(std::shared_ptr<platform::AppEventsClient> client)
    : m_Client(std::move(client)) {}

void FacebookAnalyticsMgr::InitClient() {
    if (m_Client->IsInitialized()) {
        m_Client->ActivateApp();
        return;
    }
    // The client, not this back-end, is captured: the callback may come after the back-end is gone.
    std::weak_ptr<platform::AppEventsClient> client = m_Client;
    m_Client->Init([client] {
        if (auto live = client.lock()) live->ActivateApp();
    });
}

void FacebookAnalyticsMgr::Init(const InformationCollection::ICConfigBase& /*config*/) { InitClient(); }

void FacebookAnalyticsMgr::OnPauseChanged(bool pauseStatus) {
    if (!pauseStatus) InitClient();
}

void FacebookAnalyticsMgr::SendDetection(std::function<void()> action) {
    delayActions.push_back(std::move(action));
    if (!m_Client->IsInitialized()) return;
    // Taken out first so an action that sends again queues behind this batch instead of into it.
    std::vector<std::function<void()>> actions;
    actions.swap(delayActions);
    for (auto& run : actions)
        if (run) run();
}

void FacebookAnalyticsMgr::SendEvent(const std::string& key) {
    SendDetection([client = m_Client, key] { client->LogAppEvent(key, std::nullopt, {}); });
}

void FacebookAnalyticsMgr::SendEvent(const std::string& key, const std::string& value) {
    SendDetection([client = m_Client, key, value] {
        client->LogAppEvent(key, std::nullopt, platform::AppEventParameters{{key, value}});
    });
}

void FacebookAnalyticsMgr::SendEvent(const std::string& eventName, const std::map<std::string, std::string>& dict) {
    // The map is held by value: the caller's map may be gone (or changed) by the time a queued send runs.
    SendDetection([client = m_Client, eventName, dict] {
        platform::AppEventParameters parameters;
        for (const auto& [name, text] : dict) parameters[name] = text;
        client->LogAppEvent(eventName, std::nullopt, parameters);
    });
}

void FacebookAnalyticsMgr::BuyEvent(const std::string& commodityName, float price, CurrencyEnum currencyEnum) {
    SendDetection([client = m_Client, commodityName, price, currencyEnum] {
        client->LogPurchase(price, InformationCollection::CurrencyName(currencyEnum),
                            platform::AppEventParameters{{"mygame_packagename", commodityName}});
    });
}

}  // namespace IC::Analytics
