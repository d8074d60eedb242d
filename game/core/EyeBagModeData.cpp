// The eye-bag step: hint on, a canvas added, smoothing tool brought in after 0.5 s with continuous
// collider refresh; on the goal the face is reset and the camera swings back, and 1 s later the step
// is left.
#include "game/core/EyeBagModeData.h"

#include "game/character/CameraControl.h"
#include "game/config/LevelConfig.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameStateMgr.h"
#include "game/core/ModeSteps.h"
#include "game/tools/BrushControl.h"
#include "game/tools/RoleProperty.h"
#include "game/tools/UpdateMesh.h"
#include "game/tools/VavuraDareriModelCanvas.h"
#include "platform/core/GameObject.h"

namespace {
const glm::vec3 kRestPosition(0.077f, 1.626f, -2.902f);
constexpr const char* kToolPath = "Assets/Resources/Model/EyeBag.prefab";

// Does nothing when the materials or their mesh component are absent.
void SetEverUpdate(bool on) {
    if (RoleProperty* materials = ModeSteps::Materials())
        if (UpdateMesh* mesh = materials->upMesh.Get()) mesh->isEverUpdate = on;
}
}  // namespace

std::string EyeBagModeData::UIGamePath() const { return "Assets/Resources/UI/UIGame_EyeBag.prefab"; }

// The pointer leads into the current level record, so it is fetched anew on entry and exit and not
// stored. Null means there is no current step.
const EyeBagConfig* EyeBagModeData::curConfig() const {
    const LevelConfig* step = GameStateMgr::Instance()->CurConfig();
    return step ? &step->eyeBagConfig : nullptr;
}

platform::GameObject* EyeBagModeData::Role() const { return GameStateMgr::Instance()->Role.Get(); }

void EyeBagModeData::EnterMode() {
    GameModeDataBase::EnterMode();
    const EyeBagConfig* config = curConfig();
    // Without a configuration the base class has entered the mode, but no hint, canvas or tool is
    // set up.
    if (!config) return;
    const EPartType part = config->partType;
    RoleProperty* materials = ModeSteps::Materials();
    if (materials) {
        materials->SetUpdateMesh(part);
        materials->StartHintTex(part, EGameLevelMode::EyeBag);
    }
    platform::GameObject* customer = Role();
    VavuraDareriModelCanvas* made = customer ? customer->AddComponent<VavuraDareriModelCanvas>() : nullptr;
    // Kept so that ExitMode can destroy exactly the component added here; it stays empty when
    // there is no customer.
    canvas = platform::Ref<VavuraDareriModelCanvas>(made);
    if (made) made->InitData(ModeSteps::PartRenderer(materials, part), EGameLevelMode::EyeBag);
    // The delayed callback holds the step weakly: it neither keeps a dropped step alive nor
    // touches freed memory, and returns early if the step is gone. The cast is needed because
    // weak_from_this() yields the base type.
    std::weak_ptr<GameModeDataBase> weak = weak_from_this();
    ModeSteps::AfterOnRoot(0.5f, [weak] {
        auto self = std::static_pointer_cast<EyeBagModeData>(weak.lock());
        if (!self) return;
        SetEverUpdate(true);
        self->EyeBag = platform::Ref<platform::GameObject>(ModeSteps::BringInTool(kToolPath, kRestPosition));
    });
}

void EyeBagModeData::TaskDone() {
    GameModeDataBase::TaskDone();
    // The tool exists only after the delayed callback has run, so a goal reached before that finds
    // none and skips the brush.
    if (platform::GameObject* tool = EyeBag.Get())
        if (BrushControl* brush = tool->GetComponent<BrushControl>()) brush->ExitGameMode();
    EventManager::PostEvent(EventKey::GameRoleResetFace, nullptr, true);
    CameraControl::Instance()->HorAnim(0.0f);
    // Captures nothing and goes through the manager, so the callback does not depend on this
    // object's lifetime.
    ModeSteps::AfterOnRoot(1.0f, [] { GameStateMgr::Instance()->ExitMode(true); });
}

void EyeBagModeData::ExitMode() {
    GameModeDataBase::ExitMode();
    const EyeBagConfig* config = curConfig();
    // The hint is stopped with the same part and mode that started it, which needs both the
    // materials and the configuration.
    if (RoleProperty* materials = ModeSteps::Materials(); materials && config)
        materials->StopHintTex(config->partType, EGameLevelMode::EyeBag);
    platform::GameObject::Destroy(canvas.Get());
    // Ends the continuous refresh that the delayed callback in EnterMode switched on.
    SetEverUpdate(false);
}
