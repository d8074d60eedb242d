// The level flow: from the hall's "Start" through every step of the level to the end panel and
// back to the hall with the level index advanced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/common/MonoSingletion.h"
#include "game/config/GameEnums.h"
#include "platform/core/Ref.h"

class GameConfig;
class Gamelevel;
struct LevelConfig;
class GameModeDataBase;
class PlayerBehaviour;
namespace TavoBasic::UI {
class UIGameBase;
class UIBase;
}  // namespace TavoBasic::UI
namespace platform {
class GameObject;
}

// The component singleton on the scene object "GameStateMgr". Main thread only.
//
// A level's road: StartGame (customer placed, start analytics, step strip) -> the customer's
// "SitDownDone" calls EnterMode for step 0 -> each mode calls ExitMode(true) once its goal is met ->
// 1 s later the next step -> after the last one GameOver (victory, exit shot, 2 s, end panel) ->
// the end panel's button calls ExitGame (end analytics, customer removed, hall, index advanced).
// The waits between steps run on the customer's behaviour component, so they die with the customer.
class GameStateMgr : public TavoBasic::Common::MonoSingletion<GameStateMgr> {
public:
    int32_t ConfigIndex = 0;   // the current step in the level's step list
    int32_t CurModeCount = 0;  // steps entered so far in this level (skipped ones not counted)
    EGameLevelMode GameMode = EGameLevelMode::None;
    std::shared_ptr<GameModeDataBase> GameModeData;
    std::vector<std::shared_ptr<GameModeDataBase>> RecordData;
    platform::Ref<platform::GameObject> Role;         // the customer model of this level
    platform::Ref<PlayerBehaviour> Player;            // taken from Role
    platform::Ref<TavoBasic::UI::UIGameBase> UIGameBase;  // the current step's panel
    platform::Ref<TavoBasic::UI::UIBase> UIGameProcess;   // the step strip

    ::GameConfig* GameConfig() const;
    const std::shared_ptr<Gamelevel>& CurLevelData() const;
    // The current step's configuration; null when there is no level or the index is out of range.
    const LevelConfig* CurConfig() const;

    // A level with no steps (or no level loaded) is a content error: it is reported, nothing starts,
    // and the hall is opened again on the next frame if its "Start" button closed it.
    void StartGame();
    // The customer at "InitPos" (null, reported, when the model or the position is missing).
    platform::GameObject* LoadModel();
    // A step whose procedure makes no mode object is reported and skipped like a skipped step.
    void EnterMode();
    void TaskDone();
    void ExitMode(bool normalExit);
    void GameOver();
    void ExitGame();

    // "Level N, step M (Mode)" for content messages about the current step.
    std::string DescribeCurrentStep() const;

private:
    void ReopenHallIfClosed();
};
