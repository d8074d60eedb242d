// Watches each step: asks for the step's camera shot and runs the coverage check of the paint steps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "game/config/GameEnums.h"
#include "platform/core/Component.h"
#include "platform/render/Color32.h"
#include "platform/core/Routine.h"

struct LevelConfig;
class PixelList;
class PlayerBehaviour;
class EventMessageArgs;
class GameModeDataBase;
namespace platform {
class Material;
class Texture;
}

// Lives in the game scene for the whole run (GameSceneManager::master).
//
// The coverage check of a paint step: once a second the mask bound on the part's material is read
// back on the main thread and a worker job (Loom) removes from the working list every listed texel
// whose alpha byte is 25 or less (alpha <= 0.1); back on the main thread the cleared share is
// compared with the threshold (strictly above it counts), and the tick after a pass that crossed it
// calls GameStateMgr::TaskDone, once. A tick that finds a pass still running starts none, so one
// pass at most works on the list. Content that makes the goal unmeasurable (no customer material,
// no mask texture, an empty list, no listed texel inside the mask) is reported with the level and
// step, and the step is counted as done at the next tick so the player can go on.
class BeautyMaster : public platform::Component {
public:
    // One running check, shared by the routine, the worker pass and its hand-back. `Pixel` is
    // touched by the worker only while `passRunning` is set and by the main thread only when it is
    // not; everything else belongs to the main thread.
    struct CheckState {
        float MeetCondition = 0.0f;
        std::vector<glm::ivec2> Pixel;  // the working list: only shrinks
        int32_t allCount = 0;
        float lastRes = 0.0f;
        bool isDone = false;
        std::shared_ptr<platform::Material> material;
        std::string pass;  // the mask property
        std::weak_ptr<GameModeDataBase> step;  // the step the check was started for
        bool hasStep = false;                  // false: started outside a step (runs to its goal)
        bool passRunning = false;
        int32_t outsideCount = 0;  // written by the worker: listed texels outside the mask
        bool reported = false;
        int32_t passesStarted = 0;  // (diagnostics, tests)
        int32_t passes = 0;         // completed passes

        // The working list's bounding box, taken at the start (the list only shrinks, so it stays a
        // bound); empty (max < min) for an empty list.
        glm::ivec2 boundsMin{0}, boundsMax{-1};
        // The pass's read-back: the alpha bytes of the box's texels that lie inside the mask, row
        // after row. Kept between passes so that a tick allocates nothing; written by the main
        // thread before a pass, read by its worker.
        std::vector<uint8_t> readBack;
        glm::ivec2 readOrigin{0}, readSize{0}, maskSize{0};
    };

    const LevelConfig* CurConfig() const;
    EGameLevelMode GameMode() const;
    PlayerBehaviour* player() const;

    void Awake() override;
    void OnDestroy() override;

    void OnEnterGameMode(EventMessageArgs* args);
    void OnGameOverRoleStandUp(EventMessageArgs* args);
    void StartCheckUpdate();
    // The check routine, resumed once a second of game time.
    platform::Routine PixelCheckUpdate(std::string pass, PixelList PixelList, float MeetCondition);
    // The wrinkle variant: threshold and list from the step's wrinkle record, the texture taken once
    // from the wrinkle canvas. Nothing in the game starts it.
    platform::Routine WrinkleCheck();
    // One pass over `Texture` for `state`'s working list; `MainThread` runs on the main thread once
    // the worker is done. Main thread only; at most one pass per state at a time (the caller keeps
    // to that through `passRunning`).
    void Texture2DChenkAsync(const std::shared_ptr<platform::Texture>& Texture, std::shared_ptr<CheckState> state,
                             std::function<void()> MainThread);

    // The two halves of a pass, apart for benchmarks. ReadBack (main thread): copies the alpha of
    // the texels of the working list's box that lie inside `mask` into the state. CoveragePass (the worker):
    // removes every listed point whose read-back alpha byte is at most kClearedAlpha, and every point
    // outside the mask (counted in outsideCount).
    static void ReadBack(CheckState& state, const platform::Texture& mask);
    static void CoveragePass(CheckState& state);

    // The check now running, or null (tests, diagnostics).
    const std::shared_ptr<CheckState>& CurrentCheck() const { return m_Check; }

    // Alpha bytes up to this count as cleared: the largest byte whose alpha, as a float compared as
    // a double, is at most 0.1.
    static constexpr uint8_t kClearedAlpha = 25;

private:
    std::shared_ptr<CheckState> MakeState(const std::string& pass, const PixelList& list, float meetCondition);
    // One tick's work before the done test: start a pass unless one is running or the goal is met.
    void Tick(const std::shared_ptr<CheckState>& state, const std::shared_ptr<platform::Texture>& texture);
    void Evaluate(CheckState& state);
    // The check is over when its step is no longer the current one (the level was left).
    bool StepGone(const CheckState& state) const;
    void Fail(CheckState& state, const std::string& message);

    std::shared_ptr<CheckState> m_Check;
};
