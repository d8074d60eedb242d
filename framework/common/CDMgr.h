// CDMgr: named cooldowns on real time since start-up, each announcing its end once.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/common/MonoSingletion.h"
#include "framework/common/Multicast.h"

namespace TavoBasic::Common {

// One cooldown. Times are real seconds since the application started (pausing and time scaling do
// not stretch a cooldown).
class CD {
public:
    std::function<void()> OnCDOver;
    float time = 0.0f;
    float startTime = 0.0f;
    float cur = 0.0f;  // kept for callers; never written or read
    bool isOver = false;

    // Negative once the cooldown is over.
    float LeftTime() const;
    // 1 at the start, 0 at the end; 0 for a zero length.
    float Percent() const;
    // Sets the length and restarts from now; `cur` has no effect.
    void SetDate(float length, float cur);
};

// The scene-wide cooldown table, ticked every frame. The static calls use the singleton (made on
// first use); the underscored ones work on this instance. Main thread only.
class CDMgr : public MonoSingletion<CDMgr> {
public:
    // Called with the key when a cooldown ends or is cleared with a zero length.
    Multicast<const std::string&> OnCDOver;
    std::map<std::string, CD> cdDic;
    std::deque<std::string> removeCD;

    static void SetCD(const std::string& key, float time, float cur = 0.0f);
    static float LeftTime(const std::string& key);
    static float Percent(const std::string& key);
    static bool HaveCD(const std::string& key);

    void _SetCD(const std::string& key, float time, float cur = 0.0f);
    float _LeftTime(const std::string& key) const;
    float _Percent(const std::string& key) const;

    void Update() override;
};

}  // namespace TavoBasic::Common
