// The patch: its tufts, and the one report of the task when none is left.
#include "game/tools/ArmpitHair.h"

#include <algorithm>

#include "game/core/GameStateMgr.h"
#include "game/tools/ArmpitHairItem.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

// Builds the list of tufts that Remove later empties. With no authored root the search starts at
// the patch itself.
void ArmpitHair::Start() {
    items.clear();
    platform::Transform* rootOfTufts = childRoot ? childRoot.Get() : &transform();
    if (!childRoot)
        platform::Log::Error(std::string("ArmpitHair on '") + gameObject().name() + "' (" + kTemplatePath +
                             "): no 'childRoot'; the tufts are looked for below the patch itself");
    for (ArmpitHairItem* tuft : rootOfTufts->gameObject().GetComponentsInChildren<ArmpitHairItem>()) {
        if (tuft->transform().childCount() == 0) {
            platform::Log::Error(std::string("ArmpitHair on '") + gameObject().name() + "' (" + kTemplatePath +
                                 "): the tuft '" + tuft->gameObject().name() + "' has no strands; it counts as done");
            continue;
        }
        // A tuft reports itself finished through this link, so one that was authored without it is
        // given this patch. An authored link is kept.
        if (!tuft->ArmpitHair) tuft->ArmpitHair = this;
        items.emplace_back(tuft);
    }
    // A patch with nothing to shave must not hold the step forever.
    if (items.empty()) {
        platform::Log::Error(std::string("ArmpitHair on '") + gameObject().name() + "' (" + kTemplatePath +
                             "): no strands to shave; the step is done");
        // The task can therefore be reported from inside Start, before any cut.
        ReportDone();
    }
}

// Called by a tuft when its last strand is cut. A tuft that is no longer listed is not disposed
// again, but an empty list still leads to ReportDone.
void ArmpitHair::Remove(ArmpitHairItem* item) {
    auto found = std::find_if(items.begin(), items.end(),
                              [item](const platform::Ref<ArmpitHairItem>& r) { return r.Get() == item; });
    if (found != items.end()) {
        item->Dispose();
        items.erase(found);
    }
    if (items.empty()) ReportDone();
}

void ArmpitHair::ReportDone() {
    // Remove can arrive again after the list is empty, so the counter keeps TaskDone to a single
    // call per patch.
    if (m_Reports > 0) return;
    ++m_Reports;
    GameStateMgr::Instance()->TaskDone();
}
