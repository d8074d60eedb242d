// The configuration of the app-events back-end (it has no fields of its own).
#pragma once

#include "analytics/ICConfigBase.h"

namespace IC::Analytics {

class FacebookAnalyticsConfig : public InformationCollection::ICConfigBase {
public:
    static constexpr const char* kKind = "IC.Analytics.FacebookAnalyticsConfig";
    std::string IcMgrPath() const override { return "IC.Analytics.FacebookAnalyticsMgr"; }
};

}  // namespace IC::Analytics
