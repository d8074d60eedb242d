// The base of the five procedure modes: the operations every mode answers, and the factory that
// makes the right mode for a step.
#pragma once

#include <memory>
#include <string>

#include "game/config/GameEnums.h"

class GameConfig;
class Gamelevel;
class PlayerBehaviour;

// A plain object made by GameStateMgr when a step is entered and kept in its record list until the
// level ends. Modes are made through CreateData (shared ownership): their delayed actions hold them
// weakly and do nothing once the level has dropped them. Main thread only.
class GameModeDataBase : public std::enable_shared_from_this<GameModeDataBase> {
public:
    virtual ~GameModeDataBase() = default;

    float CurModeProcess = 0.0f;  // kept; nothing reads it

    // The panel the flow opens for this mode ("" in the base).
    virtual std::string UIGamePath() const { return ""; }
    virtual void StartGame() {}
    virtual void ExitGame() {}
    virtual void EnterMode() {}
    virtual void ExitMode() {}
    virtual void SetCurProcess(float CurModeProcess) { (void)CurModeProcess; }
    virtual void TaskDone() {}

    ::GameConfig* GameConfig() const;
    const std::shared_ptr<Gamelevel>& CurLevelData() const;
    // The customer's behaviour component (GameIo::SceneManager()->player).
    PlayerBehaviour* RoleCode() const;

    // A new mode for `mode`; null for None.
    static std::shared_ptr<GameModeDataBase> CreateData(EGameLevelMode mode);
};
