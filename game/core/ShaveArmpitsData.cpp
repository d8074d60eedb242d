// Placeholder bodies: to be written.
#include "game/core/ShaveArmpitsData.h"
#include "game/config/LevelConfig.h"

std::string ShaveArmpitsData::UIGamePath() const { return "Assets/Resources/UI/UIGame_Tattoo.prefab"; }
void ShaveArmpitsData::EnterMode() {}
void ShaveArmpitsData::ExitMode() {}
void ShaveArmpitsData::TaskDone() {}
void ShaveArmpitsData::LoadShaver() {}
const ShaveArmpitsConfig* ShaveArmpitsData::curConfig() const { return nullptr; }
