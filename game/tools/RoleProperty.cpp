// The customer's materials: found by name, switched per step, hints, and the touchable part.
#include "game/tools/RoleProperty.h"

#include <string>

#include "game/character/GameSceneManager.h"
#include "game/character/PlayerBehaviour.h"
#include "game/config/GameConfig.h"
#include "game/config/GameData.h"
#include "game/config/Gamelevel.h"
#include "game/config/LevelConfig.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/core/Util.h"
#include "game/tools/GameShader.h"
#include "game/tools/UpdateMesh.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture2D.h"

namespace {

// Maps the customer model's materials to body parts by parsing their names, then drives shader
// switches on them for the level's steps. Awake fills MatTypeDic before anything looks a part up,
// and later lookups go through PartMaterial, which gives null for a part that no material name
// matched. LayerOf ties a step's mode to its switch, mask and part; InitProperty turns those
// layers on and CloseMatTex turns one off through the same table, so the two stay in step.
// SetUpdateMesh works apart from the materials: it picks an object from RendererDic and moves the
// touch collider and its updater there.
constexpr std::string_view kInstanceSuffix = " (Instance)";
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";  // U+3000 in UTF-8

// Compares against six ASCII characters instead of calling std::isspace, so the bytes of
// multi-byte UTF-8 text never match and no negative char reaches a library call.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The mask layer switch and texture of a paint or injection step, or nulls for the others.
struct Layer {
    // A null switch means the step has no mask layer; callers test it before they touch the other
    // fields.
    const char* active = nullptr;
    const char* texture = nullptr;
    // Points into the step's own config, so a Layer must not outlive the LevelConfig it was made
    // from.
    const TextureRef* mask = nullptr;
    EPartType part = EPartType::Body;
};

// A new mask mode needs its case here; without one, both InitProperty and CloseMatTex skip its
// steps silently.
Layer LayerOf(const LevelConfig& step) {
    switch (step.GameMode()) {
        case EGameLevelMode::Injection:
            return {GameShader::Beauty::InjectionActive, GameShader::Beauty::_BloodTex, &step.injectionConfig.blood,
                    step.injectionConfig.partType};
        case EGameLevelMode::Tattoo:
            return {GameShader::Beauty::TattooActive, GameShader::Beauty::_TattooTex, &step.tattooConfig.Tattoo,
                    step.tattooConfig.partType};
        case EGameLevelMode::Wrinkle:
            return {GameShader::Beauty::WrinkleActive, GameShader::Beauty::_WrinkleTex, &step.wrinkleConfig.Wrinkle,
                    step.wrinkleConfig.partType};
        case EGameLevelMode::EyeBag:
            return {GameShader::Beauty::EyeBagActive, GameShader::Beauty::_EyeBagTex, &step.eyeBagConfig.EyeBag,
                    step.eyeBagConfig.partType};
        default: return {};
    }
}

}  // namespace

const std::shared_ptr<Gamelevel>& RoleProperty::CurLevelData() const { return GameIo::GameData()->curLevel(); }

// Tries the scene's player first and falls through to the flow's model at any missing link: no
// scene manager, no player, or a player without a roleProperty. The second path can also give
// null, when the model carries no RoleProperty.
RoleProperty* RoleProperty::Customer() {
    if (GameSceneManager* scene = GameIo::SceneManager())
        if (PlayerBehaviour* player = scene->player.Get())
            if (RoleProperty* role = player->roleProperty.Get()) return role;
    if (platform::GameObject* role = GameStateMgr::Instance()->Role.Get()) return role->GetComponent<RoleProperty>();
    return nullptr;
}

void RoleProperty::Awake() {
    // Has to run first: the loop below walks TypeMaterial, and InitProperty finds its materials in
    // MatTypeDic.
    InitMat();
    const auto beauty = GameShader::Beauty::Get();
    ::GameConfig* config = GameIo::GameConfig();
    for (const auto& material : TypeMaterial) {
        // A missing shader leaves the materials on the one they have; the outline and layer values
        // are still written.
        if (beauty) material->SetShader(beauty);
        if (config && config->roleOutline) {
            material->SetFloat(GameShader::Beauty::OutlineActive, 1.0f);
            material->SetColor(GameShader::Beauty::OutlineColor, config->outlineColor);
        }
    }
    InitProperty();
    CreateRendererDic();
}

std::string RoleProperty::PartNameOf(std::string_view name) {
    // A loop, because the suffix may occur more than once at the end of a name.
    while (name.size() >= kInstanceSuffix.size() && name.substr(name.size() - kInstanceSuffix.size()) == kInstanceSuffix)
        name.remove_suffix(kInstanceSuffix.size());
    // For "Role_Face_01 (Instance)" the suffix is cut first, the underscores are then at 4 and 9,
    // and the piece between them is "Face". With a single underscore, as in "Role_Face", the piece
    // runs to the end of the name.
    const size_t first = name.find('_');
    if (first == std::string_view::npos) return "";
    const size_t second = name.find('_', first + 1);
    std::string piece(name.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
    // Ideographic spaces are removed wherever they stand, while ASCII blanks are trimmed from the
    // two ends only, so a blank inside the piece stays and takes part in the match.
    for (size_t at; (at = piece.find(kIdeographicSpace)) != std::string::npos;) piece.erase(at, kIdeographicSpace.size());
    size_t begin = 0, end = piece.size();
    while (begin < end && IsBlank(piece[begin])) ++begin;
    while (end > begin && IsBlank(piece[end - 1])) --end;
    return piece.substr(begin, end - begin);
}

void RoleProperty::InitMat() {
    MatTypeDic.clear();
    for (platform::Renderer* renderer : gameObject().GetComponentsInChildren<platform::Renderer>(true)) {
        for (const auto& material : renderer->materials()) {
            if (!material) continue;
            // A name without an underscore arrives here as an empty string; names that give no
            // part are passed over.
            const auto part = ParsePartType(PartNameOf(material->name));
            // Later materials that name the same part are left out of both collections, so the
            // shader, outline and layer set-up does not reach them.
            if (part && !MatTypeDic.count(*part)) MatTypeDic[*part] = material;
        }
    }
    TypeMaterial.clear();
    // The map is ordered by EPartType, so this list follows the enum's order and not the order of
    // the renderers.
    for (const auto& [part, material] : MatTypeDic) TypeMaterial.push_back(material);
}

void RoleProperty::InitProperty() {
    const auto& level = CurLevelData();
    // Without a current level the materials keep their shader and outline but get no layers.
    if (!level) return;
    for (const LevelConfig& step : level->Config) {
        const Layer layer = LayerOf(step);
        if (!layer.active) continue;
        platform::Material* material = PartMaterial(layer.part);
        if (!material) {
            platform::Log::Warning("RoleProperty on '" + gameObject().name() + "': no material for the part " +
                                   std::string(EnumName(layer.part)) + " of a " +
                                   std::string(EnumName(step.GameMode())) + " step");
            // One unmatched part does not stop the steps after it from being set up.
            continue;
        }
        material->SetFloat(layer.active, 1.0f);
        // Steps are applied in the order of Config, so when two steps share a mode and a part, the
        // later mask is the one left bound.
        material->SetTexture(layer.texture, layer.mask->Get());
    }
}

void RoleProperty::CreateRendererDic() {
    // Eye and Eyelash have no entry here, so RendererDic never holds them.
    const std::pair<EPartType, platform::Ref<platform::Renderer>*> fields[] = {
        {EPartType::Body, &Body},   {EPartType::TopClothing, &TopClothing}, {EPartType::LowerClothing, &LowerClothing},
        {EPartType::Hair, &Hair},   {EPartType::Face, &Face},               {EPartType::Shoes, &Shoes},
        {EPartType::RightHand, &RightHand},
    };
    RendererDic.clear();
    for (const auto& [part, field] : fields)
        if (*field) RendererDic[part] = *field;
}

void RoleProperty::SetUpdateMesh(EPartType type) {
    if (type == CurUseEPartType) return;
    CurUseEPartType = type;
    // The old updater is remembered before upMesh is cleared, since it can only be destroyed once
    // it is known whether the new part already carries that same component.
    UpdateMesh* old = upMesh.Get();
    upMesh.Reset();
    auto found = RendererDic.find(type);
    platform::GameObject* part = found != RendererDic.end() && found->second ? &found->second->gameObject() : nullptr;
    UpdateMesh* existing = nullptr;
    if (part)
        for (UpdateMesh* mesh : part->GetComponents<UpdateMesh>())
            if (!mesh->IsDestroying() && !existing) existing = mesh;
    // The earlier part stops following the pose; an updater already on the new part is kept (a
    // destroyed component is still found until the end of the frame, so it must not be the one).
    if (old && old != existing) platform::GameObject::Destroy(old);
    // A part without a renderer still ends the previous part's updating: upMesh stays empty, while
    // CurUseEPartType already names the new part.
    if (!part) return;
    if (existing) {
        upMesh = existing;
        return;
    }
    // A skinned renderer holds its mesh itself, while a plain one takes it from the MeshFilter
    // beside it; with neither, the mesh stays null.
    std::shared_ptr<platform::Mesh> bindPose;
    if (auto* skinned = dynamic_cast<platform::SkinnedMeshRenderer*>(found->second.Get()))
        bindPose = skinned->sharedMesh();
    else if (auto* filter = part->GetComponent<platform::MeshFilter>())
        bindPose = filter->sharedMesh();
    // A part touched in an earlier step keeps its collider; it is reused rather than doubled, so a
    // ray never meets a stale pose.
    platform::MeshCollider* collider = nullptr;
    for (platform::MeshCollider* c : part->GetComponents<platform::MeshCollider>())
        if (!c->IsDestroying() && !collider) collider = c;
    if (!collider) collider = part->AddComponent<platform::MeshCollider>();
    // Set on a reused collider too, which replaces the pose left from its earlier use before the
    // new updater is added.
    collider->SetSharedMesh(bindPose);
    upMesh = part->AddComponent<UpdateMesh>();
}

// The pointer is borrowed from MatTypeDic, which keeps the material alive; do not hold it across
// another InitMat.
platform::Material* RoleProperty::PartMaterial(EPartType type) const {
    auto found = MatTypeDic.find(type);
    return found == MatTypeDic.end() ? nullptr : found->second.get();
}

std::shared_ptr<platform::Texture> RoleProperty::GetHintTex(EPartType type, EGameLevelMode mode) const {
    ::GameConfig* config = GameIo::GameConfig();
    if (!config) return nullptr;
    // The conditions exclude one another, so at most one of them sets the hint. Tattoo and wrinkle
    // steps on the face share one texture, and other pairs give null.
    const TextureRef* hint = nullptr;
    if (type == EPartType::RightHand && mode == EGameLevelMode::Injection) hint = &config->RightHand_Injection;
    if (type == EPartType::RightHand && mode == EGameLevelMode::Tattoo) hint = &config->RightHand_Tattoo;
    if (type == EPartType::Face && (mode == EGameLevelMode::Tattoo || mode == EGameLevelMode::Wrinkle))
        hint = &config->Face_Wrinkle;
    if (type == EPartType::Face && mode == EGameLevelMode::EyeBag) hint = &config->Face_EyeBag;
    return hint ? hint->Get() : nullptr;
}

void RoleProperty::StartHintTex(EPartType type, EGameLevelMode mode) {
    auto hint = GetHintTex(type, mode);
    platform::Material* material = PartMaterial(type);
    if (hint && material) {
        material->SetFloat(GameShader::Beauty::HintActive, 1.0f);
        material->SetTexture(GameShader::Beauty::_HintTex, hint);
        return;
    }
    // Only a missing texture is reported; a missing material with a valid hint ends silently.
    if (!hint)
        Util::EditorDisplayDialog("找不到提示贴图，" + std::string(EnumName(type)) + std::string(EnumName(mode)), "",
                                  nullptr, nullptr);
}

// The mode is ignored because a material has a single hint switch, whichever step turned it on.
// The texture stays bound.
void RoleProperty::StopHintTex(EPartType type, EGameLevelMode) {
    if (platform::Material* material = PartMaterial(type)) material->SetFloat(GameShader::Beauty::HintActive, 0.0f);
}

// Only the switch is cleared; the mask stays bound. Every step of the same mode on this part
// shares the switch, so they all go dark together.
void RoleProperty::CloseMatTex(const LevelConfig& config) {
    const Layer layer = LayerOf(config);
    if (!layer.active) return;
    if (platform::Material* material = PartMaterial(layer.part)) material->SetFloat(layer.active, 0.0f);
}
