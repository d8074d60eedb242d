// CDMgr: named cooldowns on real time since start-up.
#include "framework/common/CDMgr.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace TavoBasic::Common {

namespace {
float Now() { return platform::Time::realtimeSinceStartup(); }
}  // namespace

// The remainder is worked out from the start stamp at each call, so nothing has to be counted down
// per frame: a length of 5 started at 10 gives 3 when read at 12 and -1 at 16.
float CD::LeftTime() const { return time - (Now() - startTime); }

float CD::Percent() const { return time == 0.0f ? 0.0f : LeftTime() / time; }

void CD::SetDate(float length, float /*cur*/) {
    time = length;
    startTime = Now();
    isOver = false;
}

void CDMgr::SetCD(const std::string& key, float time, float cur) { Instance()->_SetCD(key, time, cur); }
float CDMgr::LeftTime(const std::string& key) { return Instance()->_LeftTime(key); }
float CDMgr::Percent(const std::string& key) { return Instance()->_Percent(key); }
// Asks the clock, not isOver, so a cooldown that has run out already counts as gone before Update
// announces its end. An unknown key gives false.
bool CDMgr::HaveCD(const std::string& key) {
    CDMgr* self = Instance();
    auto found = self->cdDic.find(key);
    return found != self->cdDic.end() && found->second.LeftTime() > 0.0f;
}

// A nonzero length starts or restarts the key; a zero length clears it and announces that at once,
// without waiting for Update.
void CDMgr::_SetCD(const std::string& key, float time, float cur) {
    if (time != 0.0f) {
        auto found = cdDic.find(key);
        if (found == cdDic.end()) {
            CD cd;
            // The callback names the key, not the CD: the map may move its entries.
            cd.OnCDOver = [this, key] {
                removeCD.push_back(key);
                OnCDOver(key);
            };
            found = cdDic.emplace(key, std::move(cd)).first;
        }
        // An existing entry keeps its callback, and SetDate lowers isOver, so a restarted cooldown
        // will announce its end again.
        found->second.SetDate(time, cur);
        return;
    }
    auto found = cdDic.find(key);
    if (found == cdDic.end()) return;
    // The entry goes before the announcement, so a listener finds the key free and can start it
    // anew without losing it afterwards.
    cdDic.erase(found);
    OnCDOver(key);
}

float CDMgr::_LeftTime(const std::string& key) const {
    auto found = cdDic.find(key);
    return found == cdDic.end() ? 0.0f : found->second.LeftTime();
}

float CDMgr::_Percent(const std::string& key) const {
    auto found = cdDic.find(key);
    return found == cdDic.end() ? 0.0f : found->second.Percent();
}

// Works in two passes: the first marks and announces the ended cooldowns, whose callbacks queue
// their keys in removeCD; the second erases them.
void CDMgr::Update() {
    float now = Now();
    // Keys first: a callback may start or clear cooldowns while we walk.
    std::vector<std::string> keys;
    keys.reserve(cdDic.size());
    for (const auto& entry : cdDic) keys.push_back(entry.first);
    for (const std::string& key : keys) {
        auto found = cdDic.find(key);
        if (found == cdDic.end()) continue;
        CD& cd = found->second;
        if (!cd.isOver && cd.time <= now - cd.startTime) {
            // Set before the callback runs, because a restart from inside it resets the flag, and
            // setting it afterwards would get the new cooldown erased below.
            cd.isOver = true;
            if (cd.OnCDOver) {
                // A copy is called because a listener may clear this very key, which destroys the
                // CD and the function stored in it during the call.
                auto callback = cd.OnCDOver;
                callback();
            }
        }
    }
    while (!removeCD.empty()) {
        std::string key = std::move(removeCD.front());
        removeCD.pop_front();
        auto found = cdDic.find(key);
        // A cooldown restarted from a callback in this pass lives on.
        if (found != cdDic.end() && found->second.isOver) cdDic.erase(found);
    }
}

}  // namespace TavoBasic::Common
