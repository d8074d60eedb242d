// The customer from arrival to standing up: the walk, the turn, the sit-down and its clip events,
// the face settings of each procedure, and the head's reaction to the brush.
#include "game/character/PlayerBehaviour.h"

#include "game/character/AnimatorEvent.h"
#include "game/character/AnimatorIK.h"
#include "game/character/AvatarNode.h"
#include "game/character/CameraControl.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/ECharacterAnimId.h"
#include "game/character/FaceUpdate.h"
#include "game/character/GameSceneManager.h"
#include "game/character/PlayerLevelSetting.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameDelayEvents.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/tools/RoleProperty.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/tween/Tweens.h"

using platform::Ref;

// Carries the customer through a chain of steps: Start sets the chair as target, Update walks
// there, arrival turns the body and starts the sit-down clip, and the SitDownDone clip event tells
// the state manager to enter the procedure. The EnterGameMode event then loads that procedure's
// face settings, which FaceLookTarget uses to turn the head and close an eye under the brush, and
// ExitGameMode resets the eyes. The animation, IK and face helpers are optional, so each use
// checks them first.
const LevelConfig* PlayerBehaviour::CurConfig() const { return GameStateMgr::Instance()->CurConfig(); }

::GameConfig* PlayerBehaviour::GameConfig() const { return GameIo::GameConfig(); }

void PlayerBehaviour::Awake() {
    platform::GameObject& self = gameObject();
    CharacterAniLogic = Ref<::CharacterAniLogic>(self.GetComponentInChildren<::CharacterAniLogic>(true));
    AnimatorEvent = Ref<::AnimatorEvent>(self.GetComponentInChildren<::AnimatorEvent>(true));
    AnimatorIK = Ref<::AnimatorIK>(self.GetComponentInChildren<::AnimatorIK>(true));
    FaceUpdate = Ref<::FaceUpdate>(self.GetComponentInChildren<::FaceUpdate>(true));
    if (::AnimatorEvent* events = AnimatorEvent.Get()) {
        // The list belongs to another component, so the callback holds a Ref and does nothing once
        // this customer is gone.
        events->OnEvent.push_back([owner = Ref<PlayerBehaviour>(this)](const std::string& key) {
            if (PlayerBehaviour* live = owner.Get()) live->OnAnimEvent(key);
        });
    }
    // Puts the customer at the entrance pose at once, before Start names the chair as the place to
    // walk to.
    SetMoveTarget("InitPos", true);
    playerSetting = Ref<PlayerLevelSetting>(GetComponent<PlayerLevelSetting>());
    AvatarNode = Ref<::AvatarNode>(GetComponent<::AvatarNode>());
    roleProperty = Ref<RoleProperty>(GetComponent<RoleProperty>());
    EventManager::RegisterEvent(EventKey::EnterGameMode, EventListener::Of(this, &PlayerBehaviour::OnEnterGameMode));
    EventManager::RegisterEvent(EventKey::ExitGameMode, EventListener::Of(this, &PlayerBehaviour::OnExitGameMode));
}

void PlayerBehaviour::OnDestroy() {
    EventManager::UnregisterEvent(EventKey::EnterGameMode, EventListener::Of(this, &PlayerBehaviour::OnEnterGameMode));
    EventManager::UnregisterEvent(EventKey::ExitGameMode, EventListener::Of(this, &PlayerBehaviour::OnExitGameMode));
}

void PlayerBehaviour::Start() {
    if (GameSceneManager* scene = GameIo::SceneManager()) scene->player = Ref<PlayerBehaviour>(this);
    EnterSite();
}

void PlayerBehaviour::EnterSite() {
    SetMoveTarget("Chair", false);
    CameraControl::Instance()->DoCameraConfig(ESceneType::Table);
}

void PlayerBehaviour::SetMoveTarget(const std::string& movekey, bool isOneFrame) {
    ::GameConfig* config = GameConfig();
    if (!config) return;
    const auto& places = config->PlayerDic();
    auto it = places.find(movekey);
    // An unknown key changes nothing: without a "Chair" entry isEnterSite stays true and the walk
    // never begins.
    if (it == places.end()) return;
    if (isOneFrame) {
        transform().SetPosition(it->second.pos);
        transform().SetEulerAngles(it->second.rat);
    } else {
        // Only the position is used for a walk; the heading follows from the direction of
        // movement.
        SetTarget(it->second.pos);
    }
}

void PlayerBehaviour::SetTarget(const glm::vec3& point) {
    targetPos = point;
    // Clearing this flag is what makes Update start walking.
    isEnterSite = false;
}

void PlayerBehaviour::Update() {
    if (!isEnterSite) MoveStep();
    if (platform::GameObject* probe = testIK.Get())
        if (::AnimatorIK* ik = AnimatorIK.Get())
            ik->SetIKData(AvatarIKGoal, probe->transform().position(), probe->transform().rotation());
}

void PlayerBehaviour::MoveStep() {
    platform::Transform& t = transform();
    const glm::vec3 from = t.position();
    const float distance = glm::distance(from, targetPos);
    if (distance > kArriveDistance) {
        const float step = moveSpeed * platform::Time::deltaTime();
        // The step never overshoots. At speed 1 a 0.02 s frame covers 0.02 units, which is 0.04 of
        // the way at distance 0.5; at distance 0.015 the customer lands exactly on the target, and
        // the next frame takes the arrival branch.
        const glm::vec3 next = step >= distance ? targetPos : from + (targetPos - from) * (step / distance);
        // Looking at a point equal to the own position gives no direction, as in a frame with zero
        // delta time.
        if (glm::distance(next, from) > 1e-6f) t.LookAt(next);
        t.SetPosition(next);
        if (::CharacterAniLogic* logic = CharacterAniLogic.Get()) logic->PlayRun();
        return;
    }
    if (::CharacterAniLogic* logic = CharacterAniLogic.Get()) logic->PlayIdle();
    // Set before the turn starts, so later frames skip MoveStep and the turn is started just once
    // per walk.
    isEnterSite = true;
    // The sit-down clip waits for the turn to finish, and the Ref covers a customer destroyed
    // during it.
    platform::Tweens::Rotate(t, glm::vec3(0.0f, 180.0f, 0.0f), kTurnToSeatTime)
        .OnComplete([owner = Ref<PlayerBehaviour>(this)] {
            if (PlayerBehaviour* live = owner.Get())
                if (::CharacterAniLogic* logic = live->CharacterAniLogic.Get())
                    logic->PlayAnimation(ECharacterAnimId::SitDown);
        });
}

void PlayerBehaviour::OnAnimEvent(const std::string& key) {
    platform::Transform& t = transform();
    if (key == AnimEventDefine::SitDownDone) {
        // The clip event may arrive again; the procedure is entered on the first one only.
        if (isSitDownDone) return;
        isSitDownDone = true;
        GameStateMgr::Instance()->EnterMode();
    } else if (key == AnimEventDefine::SitDown) {
        platform::Tweens::LocalMoveZ(t, t.position().z + kSeatSlide, 1.0f);
    } else if (key == AnimEventDefine::StandUp) {
        platform::Tweens::LocalMoveZ(t, t.position().z - kSeatSlide, 0.5f);
        // Posted as the slide begins, so listeners must not expect the customer to have finished
        // moving.
        EventManager::PostEvent(EventKey::GameOverRoleStandUp);
    }
}

void PlayerBehaviour::OnEnterGameMode(EventMessageArgs*) {
    const EGameLevelMode mode = GameStateMgr::Instance()->GameMode;
    // The pose clip is requested one fixed frame later, whereas the face and head settings below
    // apply immediately.
    GameDelayEvents::CreateFrame(this, 1, EDelayType::FixedFrame, [owner = Ref<PlayerBehaviour>(this)] {
        if (PlayerBehaviour* live = owner.Get())
            if (::CharacterAniLogic* logic = live->CharacterAniLogic.Get())
                logic->PlayAnimation(ECharacterAnimId::ZuoDaiJi);
    });
    const FaceAnimData* data = nullptr;
    if (::GameConfig* config = GameConfig()) data = config->GetFaceAnimData(mode);
    // A procedure without face data gets the defaults, so the settings of the previous one do not
    // linger.
    curFaceAnimData = data ? *data : FaceAnimData{};
    FaceAnimFollow = FaceAnimArea.eyeArea;
    if (::FaceUpdate* face = FaceUpdate.Get()) {
        face->isCanCloseEye = curFaceAnimData.IsCanCloseEye;
        face->IsCanEyeStandby = curFaceAnimData.IsCanEyeStandby;
    }
    if (::AnimatorIK* ik = AnimatorIK.Get()) {
        ik->isHeadLookCam = curFaceAnimData.IsLookCam;
        ik->isHeadIkUpdate = curFaceAnimData.IsTrunHead;
    }
}

void PlayerBehaviour::OnExitGameMode(EventMessageArgs*) {
    if (::AnimatorIK* ik = AnimatorIK.Get()) ik->isHeadLookCam = false;
    if (::FaceUpdate* face = FaceUpdate.Get()) face->OnRoleResetEyes();
    if (RoleProperty* materials = roleProperty.Get())
        if (const LevelConfig* config = CurConfig()) materials->CloseMatTex(*config);
}

void PlayerBehaviour::PlayVictoryAnim() {
    ::CharacterAniLogic* logic = CharacterAniLogic.Get();
    if (!logic) return;
    logic->CancelPauseAnim();
    logic->PlayAnimation(platform::Random::Range(4, 6));
}

void PlayerBehaviour::PlayFallAnim() {
    ::CharacterAniLogic* logic = CharacterAniLogic.Get();
    if (!logic) return;
    logic->CancelPauseAnim();
    logic->PlayAnimation(platform::Random::Range(6, 8));
}

void PlayerBehaviour::TrunBody(float angle, float time) {
    platform::Tweens::Rotate(transform(), glm::vec3(0.0f, angle, 0.0f), time, platform::RotateMode::Fast);
}

// Maps the brush position to a reaction inside a box around the eyes. The box is centred on x = 0
// in the world and on the height of the eye area, with half the area's local scale to each side: a
// scale of 0.4 in x accepts -0.2 to 0.2.
void PlayerBehaviour::FaceLookTarget(const glm::vec3& point) {
    platform::GameObject* follow = FaceAnimFollow.Get();
    platform::GameObject* area = FaceAnimArea.eyeArea.Get();
    if (!follow || !area) return;
    const FaceAnimData& d = curFaceAnimData;
    const float h = follow->transform().position().y;
    const glm::vec3 half = area->transform().localScale() * 0.5f;
    ::AnimatorIK* ik = AnimatorIK.Get();
    ::FaceUpdate* face = FaceUpdate.Get();
    CameraControl* camera = CameraControl::Instance();
    // Off the eyes, the head and camera return to the centre; the eyes are opened only in
    // procedures that allow closing them.
    if (point.x < -half.x || point.x > half.x || point.y < h - half.y || point.y > h + half.y) {
        if (ik) ik->OnHeadCenter();
        camera->HorAnim(0.0f);
        if (d.IsCanCloseEye && face) face->OnOpenAllEyes();
        return;
    }
    // With LR_Wight at 0.05, x = -0.1 counts as the left eye and x = 0.1 as the right. At x = 0.02
    // neither branch runs, so the head, eye and camera keep their last sideways state.
    if (point.x < -d.LR_Wight) {
        if (ik) ik->LR_TrunHead(d.LR_HeadAngle.y);
        if (face) face->LeftEye_Close();
        camera->HorAnim(-0.04f);
    } else if (point.x > d.LR_Wight) {
        if (ik) ik->LR_TrunHead(d.LR_HeadAngle.x);
        if (face) face->RightEye_Close();
        camera->HorAnim(0.04f);
    }
    if (!ik) return;
    // Unlike the sideways case, the middle band here actively brings the head's pitch back to 0.
    if (point.y < h - d.UD_Wight)
        ik->UD_TrunHead(d.UD_HeadAngle.y);
    else if (point.y > h + d.UD_Wight)
        ik->UD_TrunHead(d.UD_HeadAngle.x);
    else
        ik->UD_TrunHead(0.0f);
}
