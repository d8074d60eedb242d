// The wrinkle step: canvas replaced, continuous collider refresh for the whole step, smoothing
// tool brought in after 0.5 s; on the goal the face is reset and the camera swings back, and 1 s
// later the step is left.
#include "game/core/WrinkleModelData.h"

#include "game/character/CameraControl.h"
#include "game/config/LevelConfig.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameStateMgr.h"
#include "game/core/ModeSteps.h"
#include "game/core/Util.h"
#include "game/tools/BrushControl.h"
#include "game/tools/RoleProperty.h"
#include "game/tools/UpdateMesh.h"
#include "game/tools/VavuraDareriModelCanvas.h"
#include "platform/core/GameObject.h"

namespace {
// World position where the tool comes to rest. BringInTool slides it in along x from 0.577 to
// 0.077.
const glm::vec3 kRestPosition(0.077f, 1.626f, -2.902f);
constexpr const char* kToolPath = "Assets/Resources/Model/Wrinkle.prefab";

// EnterMode switches the continuous refresh on and ExitMode switches it off. Without materials or
// a mesh updater the call does nothing.
void SetEverUpdate(bool on) {
    if (RoleProperty* materials = ModeSteps::Materials())
        if (UpdateMesh* mesh = materials->upMesh.Get()) mesh->isEverUpdate = on;
}
}  // namespace

std::string WrinkleModelData::UIGamePath() const { return "Assets/Resources/UI/UIGame_Wrinkle.prefab"; }

const WrinkleConfig* WrinkleModelData::curConfig() const {
    const LevelConfig* step = GameStateMgr::Instance()->CurConfig();
    return step ? &step->wrinkleConfig : nullptr;
}

// Looked up on each call, so it follows the state manager's current customer and may be null.
platform::GameObject* WrinkleModelData::Role() const { return GameStateMgr::Instance()->Role.Get(); }

// Chooses the part's mesh, replaces the canvas and binds it to the part's renderer, then turns on
// the refresh. The tool comes last, after 0.5 s.
void WrinkleModelData::EnterMode() {
    GameModeDataBase::EnterMode();
    const WrinkleConfig* config = curConfig();
    if (!config) return;
    const EPartType part = config->partType;
    RoleProperty* materials = ModeSteps::Materials();
    if (materials) materials->SetUpdateMesh(part);
    // Any canvas still on the customer is destroyed first. The result is null when there is no
    // customer, so it is tested before InitData.
    VavuraDareriModelCanvas* made = Util::Add<VavuraDareriModelCanvas>(Role());
    canvas = platform::Ref<VavuraDareriModelCanvas>(made);
    if (made) made->InitData(ModeSteps::PartRenderer(materials, part), EGameLevelMode::Wrinkle);
    SetEverUpdate(true);
    // The step may end before the tool is due. The weak pointer lets the callback notice that and
    // load nothing.
    std::weak_ptr<GameModeDataBase> weak = weak_from_this();
    ModeSteps::AfterOnRoot(0.5f, [weak] {
        auto self = std::static_pointer_cast<WrinkleModelData>(weak.lock());
        if (!self) return;
        self->Wrinkle = platform::Ref<platform::GameObject>(ModeSteps::BringInTool(kToolPath, kRestPosition));
    });
}

// The brush, the face and the camera are all dealt with at once, and the state manager leaves the
// step 1 s later. The collider refresh and the canvas stay until ExitMode. A tool that has not
// arrived yet is skipped.
void WrinkleModelData::TaskDone() {
    GameModeDataBase::TaskDone();
    if (platform::GameObject* tool = Wrinkle.Get())
        if (BrushControl* brush = tool->GetComponent<BrushControl>()) brush->ExitGameMode();
    EventManager::PostEvent(EventKey::GameRoleResetFace, nullptr, true);
    CameraControl::Instance()->HorAnim(0.0f);
    ModeSteps::AfterOnRoot(1.0f, [] { GameStateMgr::Instance()->ExitMode(true); });
}

// Needs no config, so the canvas is destroyed and the refresh switched off even if EnterMode
// stopped early.
void WrinkleModelData::ExitMode() {
    GameModeDataBase::ExitMode();
    platform::GameObject::Destroy(canvas.Get());
    SetEverUpdate(false);
}
