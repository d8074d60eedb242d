// The table of back-ends by full type name.
#include "analytics/ICMgrFactory.h"

#include <functional>
#include <utility>

#include "analytics/AdjustMgr.h"
#include "analytics/FacebookAnalyticsMgr.h"

namespace InformationCollection {

std::unique_ptr<ICMgrBase> CreateICMgr(std::string_view fullTypeName) {
    using Maker = std::unique_ptr<ICMgrBase> (*)();
    // Each name must equal what the matching configuration's IcMgrPath() returns. A new back-end
    // needs a row here and its configuration kind in ParseICConfig; without the row, ICMgr::Init
    // warns and skips it.
    static const std::pair<std::string_view, Maker> kTable[] = {
        {"IC.Analytics.FacebookAnalyticsMgr", [] { return std::unique_ptr<ICMgrBase>(new IC::Analytics::FacebookAnalyticsMgr()); }},
        {"IC.Adjust.AdjustMgr", [] { return std::unique_ptr<ICMgrBase>(new IC::Adjust::AdjustMgr()); }},
    };
    // The comparison is exact, including case.
    for (const auto& [name, make] : kTable)
        if (name == fullTypeName) return make();
    return nullptr;
}

}  // namespace InformationCollection
