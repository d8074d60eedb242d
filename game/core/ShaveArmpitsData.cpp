// The armpit shaving step: the raised right hand and the body turn, the shaver and the hair patch
// after 0.7 s, the cloth mask while shaving, and the turn back on exit.
#include "game/core/ShaveArmpitsData.h"

#include "game/character/AnimatorIK.h"
#include "game/character/AvatarNode.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/IKData.h"
#include "game/character/PlayerBehaviour.h"
#include "game/config/LevelConfig.h"
#include "game/core/GameDelayEvents.h"
#include "game/core/GameStateMgr.h"
#include "game/core/ModeSteps.h"
#include "game/tools/RoleProperty.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"

namespace {
// World position where the shaver comes to rest. BringInTool starts it 0.5 further along x, so it
// slides from x 0.411 to -0.089 in half a second.
const glm::vec3 kShaverRest(-0.089f, 1.473f, -3.019f);
constexpr const char* kShaverPath = "Assets/Resources/Model/Shaver.prefab";
constexpr const char* kHairPath = "Assets/Resources/Model/Porp/ArmpitHair.prefab";

// LoadShaver passes the step's mask and TaskDone passes null to take it off again, both through
// the TopClothing entry of the customer's materials.
void SetClothMask(std::shared_ptr<platform::Texture> mask) {
    RoleProperty* materials = ModeSteps::Materials();
    if (!materials) return;
    auto found = materials->MatTypeDic.find(EPartType::TopClothing);
    if (found == materials->MatTypeDic.end() || !found->second) {
        // Only a real mask that finds no material is reported. With a null mask there is nothing
        // to take off, so the call ends silently.
        if (mask) ModeSteps::Report("the customer has no TopClothing material for the cloth mask");
        return;
    }
    found->second->SetTexture("_Mask", std::move(mask));
}
}  // namespace

std::string ShaveArmpitsData::UIGamePath() const { return "Assets/Resources/UI/UIGame_Tattoo.prefab"; }

// Points into the current level step and owns nothing. EnterMode and LoadShaver each ask for it
// anew, so no config pointer is carried across the 0.7 s delay.
const ShaveArmpitsConfig* ShaveArmpitsData::curConfig() const {
    const LevelConfig* step = GameStateMgr::Instance()->CurConfig();
    return step ? &step->shaveArmpitsConfig : nullptr;
}

// Without a config the step stops after the base class part. Otherwise it starts two independent
// strands: the hand goal on the look component, and the body turn with the delayed shaver on the
// player.
void ShaveArmpitsData::EnterMode() {
    GameModeDataBase::EnterMode();
    const ShaveArmpitsConfig* config = curConfig();
    if (!config) return;
    AnimatorIK* look = ModeSteps::LookComponent();
    AvatarNode* nodes = ModeSteps::AvatarNode();
    platform::GameObject* lift = nodes ? nodes->Lift_Hand_R.Get() : nullptr;
    if (look && lift) {
        m_HandIK = look->SetIKData(platform::AvatarIKGoal::RightHand, &lift->transform());
        // The delay holds the hand record weakly, so it does not keep it alive. If the record is
        // gone after 1.5 s, the callback does nothing.
        std::weak_ptr<IKData> hand = m_HandIK;
        GameDelayEvents::CreateTime(look, 1.5f, EDelayType::Time, [hand] {
            if (auto record = hand.lock()) record->followType = EIKFollowType::Hard;
        });
    } else {
        ModeSteps::Report("the customer has no head-look component or no \"Lift_Hand_R\" node");
    }
    PlayerBehaviour* player = ModeSteps::Player();
    if (player) {
        // Any non-zero leftOrRight turns the body to 100, and only 0 gives -100.
        player->TrunBody(config->leftOrRight != 0 ? 100.0f : -100.0f, 1.0f);
        // The mode may be released before the 0.7 s are over, so the callback locks a weak pointer
        // first. The pointer has the base type and is cast back to reach LoadShaver.
        std::weak_ptr<GameModeDataBase> weak = weak_from_this();
        GameDelayEvents::CreateTime(player, 0.7f, EDelayType::Time, [weak] {
            if (auto self = std::static_pointer_cast<ShaveArmpitsData>(weak.lock())) self->LoadShaver();
        });
    }
}

void ShaveArmpitsData::LoadShaver() {
    const ShaveArmpitsConfig* config = curConfig();
    if (!config) return;
    Shaver = platform::Ref<platform::GameObject>(ModeSteps::BringInTool(kShaverPath, kShaverRest));
    SetClothMask(config->clothMaskTex.Get());
    AvatarNode* nodes = ModeSteps::AvatarNode();
    platform::GameObject* spine = nodes ? nodes->spine2.Get() : nullptr;
    // The missing node is reported, but the patch is still spawned: a null parent makes Spawn put
    // it at the scene root.
    if (!spine) ModeSteps::Report("the customer has no \"spine2\" node for the armpit hair");
    if (platform::GameObject* hair = ModeSteps::Spawn(kHairPath, spine)) {
        platform::Transform& t = hair->transform();
        // The configured position and rotation are local to the spine node, so they are set once
        // the patch has its parent.
        t.SetLocalPosition(config->bonePos);
        t.SetLocalEulerAngles(config->boneRot);
        t.SetLocalScale(glm::vec3(1.0f));
    }
    if (PlayerBehaviour* player = ModeSteps::Player())
        if (CharacterAniLogic* animation = player->CharacterAniLogic.Get()) animation->PauseAnim();
}

// Reached through the level flow when the hair patch reports its last tuft. The mask comes off and
// the shaver is told at once, while the step itself is left 1 s later. That callback captures
// nothing, so it does not depend on this object still existing.
void ShaveArmpitsData::TaskDone() {
    GameModeDataBase::TaskDone();
    SetClothMask(nullptr);
    if (platform::GameObject* shaver = Shaver.Get()) shaver->SendMessage("ExitMode");
    ModeSteps::AfterOnRoot(1.0f, [] { GameStateMgr::Instance()->ExitMode(true); });
}

// Undoes the two poses of EnterMode: the right hand's goal is closed and the body is turned to
// 180.
void ShaveArmpitsData::ExitMode() {
    GameModeDataBase::ExitMode();
    if (AnimatorIK* look = ModeSteps::LookComponent()) look->CloseIKDate(platform::AvatarIKGoal::RightHand);
    if (PlayerBehaviour* player = ModeSteps::Player()) player->TrunBody(180.0f, 1.0f);
}
