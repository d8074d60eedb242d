// The customer's body-part materials and renderers: the level's skin layers, the hint overlay, and
// the one touchable part whose collider follows the animated pose.
#pragma once

#include <map>
#include <memory>
#include <string_view>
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

// On the customer model's root; set up once when the model is created. Main thread only.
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

    // The customer's component: the scene's customer (GameSceneManager::player), else the flow's
    // current model (GameStateMgr::Role); null when there is none.
    static RoleProperty* Customer();

    // On creation: InitMat, the shader and outline set-up, InitProperty, CreateRendererDic.
    void Awake() override;
    // MatTypeDic from the materials' names: "<anything>_<EPartType name>[_...]", the first material
    // found for a part wins. A renderer's own instances are read (their " (Instance)" suffix does
    // not count as part of the name).
    void InitMat();
    // Switches on the layer and binds the mask of every step of the current level.
    void InitProperty();
    void CreateRendererDic();

    // Makes body part `type` the touchable one: a mesh collider on its object, kept on the animated
    // pose by an UpdateMesh. The previous part's UpdateMesh is destroyed.
    void SetUpdateMesh(EPartType type);
    void StartHintTex(EPartType type, EGameLevelMode mode);
    void StopHintTex(EPartType type, EGameLevelMode mode);
    std::shared_ptr<platform::Texture> GetHintTex(EPartType type, EGameLevelMode mode) const;
    // Switches off the layer of a finished step.
    void CloseMatTex(const LevelConfig& config);

    // The material of a part, or null.
    platform::Material* PartMaterial(EPartType type) const;

    // The part name a material name carries, as InitMat reads it ("" when it carries none).
    static std::string PartNameOf(std::string_view materialName);
};
