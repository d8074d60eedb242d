// Placeholder bodies: to be written.
#include "game/core/GameStateMgr.h"
#include "game/config/Gamelevel.h"
#include "game/config/LevelConfig.h"
#include "game/core/GameIo.h"
#include "game/config/GameData.h"

::GameConfig* GameStateMgr::GameConfig() const { return GameIo::GameConfig(); }
const std::shared_ptr<Gamelevel>& GameStateMgr::CurLevelData() const { return GameIo::GameData()->curLevel(); }
const LevelConfig* GameStateMgr::CurConfig() const { return nullptr; }
void GameStateMgr::StartGame() {}
platform::GameObject* GameStateMgr::LoadModel() { return nullptr; }
void GameStateMgr::EnterMode() {}
void GameStateMgr::TaskDone() {}
void GameStateMgr::ExitMode(bool) {}
void GameStateMgr::GameOver() {}
void GameStateMgr::ExitGame() {}
