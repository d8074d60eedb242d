// Placeholder bodies: to be written.
#include "game/core/TattooModeData.h"
#include "game/config/LevelConfig.h"

std::string TattooModeData::UIGamePath() const { return "Assets/Resources/UI/UIGame_Tattoo.prefab"; }
void TattooModeData::EnterMode() {}
void TattooModeData::ExitMode() {}
void TattooModeData::TaskDone() {}
const TattooConfig* TattooModeData::curConfig() const { return nullptr; }
platform::GameObject* TattooModeData::Role() const { return nullptr; }
