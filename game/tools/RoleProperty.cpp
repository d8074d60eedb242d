// Placeholder bodies: to be written.
#include "game/tools/RoleProperty.h"
#include "game/config/Gamelevel.h"
#include "game/config/GameData.h"
#include "game/core/GameIo.h"
#include "platform/render/Texture.h"

const std::shared_ptr<Gamelevel>& RoleProperty::CurLevelData() const { return GameIo::GameData()->curLevel(); }
void RoleProperty::Awake() {}
void RoleProperty::InitMat() {}
void RoleProperty::InitProperty() {}
void RoleProperty::CreateRendererDic() {}
void RoleProperty::SetUpdateMesh(EPartType) {}
void RoleProperty::StartHintTex(EPartType, EGameLevelMode) {}
void RoleProperty::StopHintTex(EPartType, EGameLevelMode) {}
std::shared_ptr<platform::Texture> RoleProperty::GetHintTex(EPartType, EGameLevelMode) const { return nullptr; }
void RoleProperty::CloseMatTex(const LevelConfig&) {}
