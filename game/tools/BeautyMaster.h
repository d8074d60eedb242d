// Watches each step: asks for the step's camera shot and runs the coverage check of the paint steps.
#pragma once

#include "game/config/GameEnums.h"
#include "platform/core/Component.h"

struct LevelConfig;
class PlayerBehaviour;
class EventMessageArgs;

// Lives in the game scene for the whole run (GameSceneManager::master).
class BeautyMaster : public platform::Component {
public:
    const LevelConfig* CurConfig() const;
    EGameLevelMode GameMode() const;
    PlayerBehaviour* player() const;

    void OnEnterGameMode(EventMessageArgs* args);
    void OnGameOverRoleStandUp(EventMessageArgs* args);
    void StartCheckUpdate();
};
