// Placeholder bodies: to be written.
#include "game/tools/BeautyMaster.h"

const LevelConfig* BeautyMaster::CurConfig() const { return nullptr; }
EGameLevelMode BeautyMaster::GameMode() const { return EGameLevelMode::None; }
PlayerBehaviour* BeautyMaster::player() const { return nullptr; }
void BeautyMaster::OnEnterGameMode(EventMessageArgs*) {}
void BeautyMaster::OnGameOverRoleStandUp(EventMessageArgs*) {}
void BeautyMaster::StartCheckUpdate() {}
