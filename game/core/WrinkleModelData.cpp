// Placeholder bodies: to be written.
#include "game/core/WrinkleModelData.h"
#include "game/config/LevelConfig.h"

std::string WrinkleModelData::UIGamePath() const { return "Assets/Resources/UI/UIGame_Wrinkle.prefab"; }
void WrinkleModelData::EnterMode() {}
void WrinkleModelData::ExitMode() {}
void WrinkleModelData::TaskDone() {}
const WrinkleConfig* WrinkleModelData::curConfig() const { return nullptr; }
platform::GameObject* WrinkleModelData::Role() const { return nullptr; }
