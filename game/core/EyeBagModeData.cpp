// Placeholder bodies: to be written.
#include "game/core/EyeBagModeData.h"
#include "game/config/LevelConfig.h"

std::string EyeBagModeData::UIGamePath() const { return "Assets/Resources/UI/UIGame_EyeBag.prefab"; }
void EyeBagModeData::EnterMode() {}
void EyeBagModeData::ExitMode() {}
void EyeBagModeData::TaskDone() {}
const EyeBagConfig* EyeBagModeData::curConfig() const { return nullptr; }
platform::GameObject* EyeBagModeData::Role() const { return nullptr; }
