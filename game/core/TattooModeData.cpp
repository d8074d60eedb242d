// The tattoo step: hint on, canvas replaced, laser brought in after 0.5 s with a 2 s collider
// refresh; 1 s after the goal the step is left.
#include "game/core/TattooModeData.h"

#include "game/config/LevelConfig.h"
#include "game/core/GameStateMgr.h"
#include "game/core/ModeSteps.h"
#include "game/core/Util.h"
#include "game/tools/BrushControl.h"
#include "game/tools/RoleProperty.h"
#include "game/tools/UpdateMesh.h"
#include "game/tools/VavuraDareriModelCanvas.h"
#include "platform/core/GameObject.h"

namespace {
// World position where the tool comes to rest. BringInTool slides it in along x from 0.28 to
// -0.22.
const glm::vec3 kRestPosition(-0.22f, 1.37f, -3.148f);
constexpr const char* kToolPath = "Assets/Resources/Model/Tattoo.prefab";
}  // namespace

std::string TattooModeData::UIGamePath() const { return "Assets/Resources/UI/UIGame_Tattoo.prefab"; }

const TattooConfig* TattooModeData::curConfig() const {
    const LevelConfig* step = GameStateMgr::Instance()->CurConfig();
    return step ? &step->tattooConfig : nullptr;
}

platform::GameObject* TattooModeData::Role() const { return GameStateMgr::Instance()->Role.Get(); }

// The part's materials and canvas are set up at once, and the tool follows half a second later.
// Without a config only the base class part runs.
void TattooModeData::EnterMode() {
    GameModeDataBase::EnterMode();
    const TattooConfig* config = curConfig();
    if (!config) return;
    const EPartType part = config->partType;
    RoleProperty* materials = ModeSteps::Materials();
    if (materials) {
        materials->SetUpdateMesh(part);
        materials->StartHintTex(part, EGameLevelMode::Tattoo);
    }
    // Util::Add destroys any canvas the customer still carries before adding the new one, so paint
    // from an earlier canvas is not carried on. It returns null without a customer, hence the test
    // before InitData.
    VavuraDareriModelCanvas* made = Util::Add<VavuraDareriModelCanvas>(Role());
    canvas = platform::Ref<VavuraDareriModelCanvas>(made);
    if (made) made->InitData(ModeSteps::PartRenderer(materials, part), EGameLevelMode::Tattoo);
    std::weak_ptr<GameModeDataBase> weak = weak_from_this();
    ModeSteps::AfterOnRoot(0.5f, [weak] {
        auto self = std::static_pointer_cast<TattooModeData>(weak.lock());
        if (!self) return;
        if (RoleProperty* props = ModeSteps::Materials())
            if (UpdateMesh* mesh = props->upMesh.Get()) {
                // The collider refresh is wanted for 2 s only, so the continuous flag, which the
                // wrinkle step switches on, is cleared before the timed refresh is asked for.
                mesh->isEverUpdate = false;
                mesh->OnUpdateMesh(2.0f);
            }
        self->Tattoo = platform::Ref<platform::GameObject>(ModeSteps::BringInTool(kToolPath, kRestPosition));
    });
}

// The tool can be absent here, when the goal comes within the first 0.5 s or the template was
// missing, so each link to the brush is tested. Leaving the step does not wait for the tool.
void TattooModeData::TaskDone() {
    GameModeDataBase::TaskDone();
    if (platform::GameObject* tool = Tattoo.Get())
        if (BrushControl* brush = tool->GetComponent<BrushControl>()) brush->ExitGameMode();
    ModeSteps::AfterOnRoot(1.0f, [] { GameStateMgr::Instance()->ExitMode(true); });
}

// The config is read again to stop the hint on the part it was started on, so the level must still
// stand on this step when this runs. The canvas is destroyed even without a config.
void TattooModeData::ExitMode() {
    GameModeDataBase::ExitMode();
    const TattooConfig* config = curConfig();
    if (RoleProperty* materials = ModeSteps::Materials(); materials && config)
        materials->StopHintTex(config->partType, EGameLevelMode::Tattoo);
    platform::GameObject::Destroy(canvas.Get());
}
