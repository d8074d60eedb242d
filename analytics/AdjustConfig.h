// The configuration of the attribution back-end: the app's token and the client's start options.
#pragma once

#include "analytics/ICConfigBase.h"
#include "platform/services/AttributionClient.h"

namespace IC::Adjust {

class AdjustConfig : public InformationCollection::ICConfigBase {
public:
    static constexpr const char* kKind = "IC.Adjust.AdjustConfig";
    std::string IcMgrPath() const override { return "IC.Adjust.AdjustMgr"; }

    std::string appToken;  // never logged in full (platform::MaskToken)
    platform::AttributionLogLevel adjustLogLevel = platform::AttributionLogLevel::Info;
    platform::AttributionEnvironment adjustEnvironment = platform::AttributionEnvironment::Sandbox;
};

}  // namespace IC::Adjust
