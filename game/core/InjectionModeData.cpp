// Placeholder bodies: to be written.
#include "game/core/InjectionModeData.h"
#include "game/config/LevelConfig.h"

InjectionModeData::InjectionModeData() {}
std::string InjectionModeData::UIGamePath() const { return "Assets/Resources/UI/UIGame_Injection.prefab"; }
void InjectionModeData::EnterMode() {}
void InjectionModeData::ExitMode() {}
void InjectionModeData::TaskDone() {}
void InjectionModeData::StartScan() {}
void InjectionModeData::SetGameState(EGameState) {}
void InjectionModeData::ResetDose() {}
void InjectionModeData::TouchUpdate() {}
bool InjectionModeData::IsMeetDose() const { return false; }
const InjectionConfig* InjectionModeData::curConfig() const { return nullptr; }
platform::GameObject* InjectionModeData::Role() const { return nullptr; }
