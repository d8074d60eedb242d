// The customer's body-part materials and renderers: the level's skin layers, the hint overlay, and
// the one touchable part whose collider follows the animated pose.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "game/config/GameEnums.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Gamelevel;
struct LevelConfig;
class UpdateMesh;
namespace platform {
class Renderer;
class Material;
class Texture;
}

class RoleProperty : public platform::Component {
public:
    // The model's renderers, one per named part (authored on the model; a part may be absent).
    platform::Ref<platform::Renderer> Body, TopClothing, LowerClothing, Eye, Hair, Face, Eyelash, Shoes, RightHand;

    std::map<EPartType, platform::Ref<platform::Renderer>> RendererDic;
    std::vector<std::shared_ptr<platform::Material>> TypeMaterial;
    std::map<EPartType, std::shared_ptr<platform::Material>> MatTypeDic;
    platform::Ref<UpdateMesh> upMesh;
    EPartType CurUseEPartType = EPartType::Body;

    const std::shared_ptr<Gamelevel>& CurLevelData() const;

    // On creation: InitMat, the shader and outline set-up, InitProperty, CreateRendererDic.
    void Awake() override;
    void InitMat();
    void InitProperty();
    void CreateRendererDic();

    void SetUpdateMesh(EPartType type);
    void StartHintTex(EPartType type, EGameLevelMode mode);
    void StopHintTex(EPartType type, EGameLevelMode mode);
    std::shared_ptr<platform::Texture> GetHintTex(EPartType type, EGameLevelMode mode) const;
    // Switches off the layer of a finished step.
    void CloseMatTex(const LevelConfig& config);
};
