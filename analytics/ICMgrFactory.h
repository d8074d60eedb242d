// Back-ends made by their full type name ("IC.Analytics.FacebookAnalyticsMgr", "IC.Adjust.AdjustMgr").
#pragma once

#include <memory>
#include <string_view>

#include "analytics/ICMgrBase.h"

namespace InformationCollection {

// A fresh back-end, or null when no back-end has that name.
std::unique_ptr<ICMgrBase> CreateICMgr(std::string_view fullTypeName);

}  // namespace InformationCollection
