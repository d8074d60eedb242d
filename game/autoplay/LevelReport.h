// What a run's levels came to, whoever played them (the built-in player, a replay, a person): each
// level's steps with their game time and the share they ended with, the level's time and reward;
// and a watchdog that names the level and the step when a part of the road stalls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/config/GameEnums.h"
#include "game/tools/BeautyMaster.h"

class EventMessageArgs;
class GameModeDataBase;
namespace platform {
class Engine;
}

namespace autoplay {

struct StepResult {
    EGameLevelMode mode = EGameLevelMode::None;
    double seconds = 0.0;  // game time from its "EnterGameMode" to its "ExitGameMode"
    // The share the step ended with: the coverage its check measured for a paint step, the dose for
    // an injection, 1 for shaving.
    double cleared = 0.0;
};

struct LevelResult {
    int32_t level = 0;
    std::vector<StepResult> steps;
    double seconds = 0.0;  // game time from the level's start ("Start") to its end ("Next")
    int32_t gold = 0, coupon = 0;  // granted during the level
};

// Watches the current engine from construction to destruction. Main thread only.
//
// The road is followed from what the game shows: the customer placed by "Start" and removed by
// "Next" (the level's start and end, as its analytics), the posts "EnterGameMode", "ExitGameMode",
// "GameOver" and the hall's "CreateHall". A level counts as finished once the hall is back after
// its end.
class LevelReport {
public:
    // Game seconds any one part of the road may take (a step, the walk to the chair, the end panel).
    static constexpr double kPhaseLimit = 120.0;

    explicit LevelReport(platform::Engine& engine);
    ~LevelReport();
    LevelReport(const LevelReport&) = delete;
    LevelReport& operator=(const LevelReport&) = delete;

    const std::vector<LevelResult>& levels() const { return m_Levels; }
    // Set once, when a part of the road has stalled past kPhaseLimit: one line naming the level
    // and the step ("level 0, step 1 (Injection): the step has not ended within 120 s of game time").
    const std::string& failure() const { return m_Failure; }
    // Where the road stands now, for a message: "level 0, step 1 (Injection)", "level 0 (end panel)".
    std::string Where() const;

    // Runs as each level finishes (the run prints it at once).
    std::function<void(const LevelResult&)> onLevel;

    // {"level":I,"steps":[{"mode":"Tattoo","seconds":S,"cleared":C},…],"seconds":T,"reward":{"Gold":G,"Coupon":K}}
    static std::string JsonLine(const LevelResult& level);
    // "level 0 finished in 41.37 s: Tattoo 12.3 s (cleared 0.7612), …; reward 23 Gold, 4 Coupon"
    static std::string ProgressLine(const LevelResult& level);
    // A number as the report writes it: at most `decimals` decimals, no trailing zeros.
    static std::string Number(double value, int decimals);

private:
    enum class Phase { Hall, Arriving, Step, AfterStep, EndPanel, Returning };

    void OnEnterGameMode(EventMessageArgs* args);
    void OnExitGameMode(EventMessageArgs* args);
    void OnGameOver(EventMessageArgs* args);
    void OnCreateHall(EventMessageArgs* args);
    // End of each frame: the level's start or end, the paint check to read, the watchdog.
    void AfterFrame();
    // Whether a level has begun or been left since the last look (each event handler looks first,
    // so the order of what happened within a frame is kept).
    void SyncLevel();
    void Enter(Phase phase);
    std::string StallMessage() const;

    platform::Engine& m_Engine;
    int m_System = 0;
    std::vector<LevelResult> m_Levels;
    std::string m_Failure;

    Phase m_Phase = Phase::Hall;
    double m_PhaseSince = 0.0;
    bool m_InLevel = false;
    LevelResult m_Current;
    double m_LevelStart = 0.0;
    int32_t m_GoldAtStart = 0, m_CouponAtStart = 0;
    int32_t m_StepIndex = -1;  // the flow's index of the step running or last run
    EGameLevelMode m_StepMode = EGameLevelMode::None;
    double m_StepStart = 0.0;
    std::weak_ptr<GameModeDataBase> m_StepData;
    std::shared_ptr<BeautyMaster::CheckState> m_Check;  // the paint step's coverage check, once seen
};

}  // namespace autoplay
