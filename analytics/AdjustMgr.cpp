// The attribution back-end.
#include "analytics/AdjustMgr.h"

#include <utility>

#include "analytics/AdjustConfig.h"
#include "platform/log/Log.h"

namespace IC::Adjust {
using InformationCollection::CurrencyEnum;

// The client is looked up once, when the back-end is made, and held from then on; a client that
// becomes current later is not picked up by this instance.
AdjustMgr::AdjustMgr() : AdjustMgr(platform::Attribution::Client()) {}

AdjustMgr::AdjustMgr(std::shared_ptr<platform::AttributionClient> client) : m_Client(std::move(client)) {}

void AdjustMgr::Init(const InformationCollection::ICConfigBase& config) {
    // The run-time type decides, so a null result means another config class. Returning early does
    // not take the back-end out of ICMgr::ICBases, so later events still reach m_Client.
    const auto* own = dynamic_cast<const AdjustConfig*>(&config);
    if (!own) {
        platform::Log::Warning("analytics configuration \"" + config.name +
                               "\" is not an AdjustConfig; the attribution client is not started");
        return;
    }
    platform::AttributionStart start;
    start.appToken = own->appToken;
    start.logLevel = own->adjustLogLevel;
    start.environment = own->adjustEnvironment;
    m_Client->Start(start);
}

void AdjustMgr::SendEvent(const std::string& key) { m_Client->TrackEvent(platform::AttributionEvent(key)); }

void AdjustMgr::SendEvent(const std::string& /*key*/, const std::string& /*value*/) {}

void AdjustMgr::SendEvent(const std::string& /*eventName*/, const std::map<std::string, std::string>& /*dict*/) {}

// The commodity name takes the place that the key has in a plain event, so purchases and events
// share one set of identifiers at the client.
void AdjustMgr::BuyEvent(const std::string& commodityName, float price, CurrencyEnum currencyEnum) {
    platform::AttributionEvent event(commodityName);
    event.SetRevenue(price, InformationCollection::CurrencyName(currencyEnum));
    m_Client->TrackEvent(event);
}

}  // namespace IC::Adjust
