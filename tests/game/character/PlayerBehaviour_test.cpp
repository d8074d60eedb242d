// The customer from "InitPos" to the chair, its clip events, the face settings of each procedure,
// the victory and the body turn, and the head's answer to the brush.
#include <map>

#include "game/character/AnimatorIK.h"
#include "game/character/CameraControl.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/FaceUpdate.h"
#include "game/character/GameSceneManager.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameStateMgr.h"
#include "platform/anim/Animator.h"
#include "platform/tween/Tweens.h"
#include "tests/game/character/CustomerScene.h"

namespace {

// Takes one customer through the scene and checks the state it leaves in the animator, the face,
// the head and the camera. SetUp spawns it and runs a single step, so a test starts with the
// customer already heading for the chair. From there a test either waits for the arrival or calls
// Seat, which skips the walk, and then Enter to start a procedure. Checks made before the engine
// is stepped again see immediate effects only. The last test begins from StartGame instead and
// lets the level flow create the customer.
class PlayerBehaviourTest : public CustomerScene {
protected:
    void SetUp() override {
        CustomerScene::SetUp();
        player = Spawn();
        ASSERT_NE(player, nullptr);
        engine.Step();  // started: heading for the chair
        body = player->CharacterAniLogic->m_animator.Get();
        ASSERT_NE(body, nullptr);
    }
    float Yaw() const { return player->transform().eulerAngles().y; }
    // Places the customer on the seat at once, facing the room.
    void Seat() {
        // The arrival flag is set by hand in place of the walk, and the position is the chair plus
        // kSeatSlide along z, where the slide of the sit-down clip would have ended.
        player->isEnterSite = true;
        player->transform().SetPosition(Place("Chair").pos + glm::vec3(0, 0, PlayerBehaviour::kSeatSlide));
        player->transform().SetEulerAngles({0, 180, 0});
        engine.Step();
        ASSERT_TRUE(StepUntil([&] { return !body->IsInTransition(0); }, 100));
    }
    // The event is posted without arguments, so the mode must already be stored in GameStateMgr
    // when the listeners run.
    void Enter(EGameLevelMode mode) {
        GameStateMgr::Instance()->GameMode = mode;
        EventManager::PostEvent(EventKey::EnterGameMode);
    }

    PlayerBehaviour* player = nullptr;
    platform::Animator* body = nullptr;
};

// Counts the posts of `key` made while `during` runs; later ones are missed because the listener
// is removed. The counter is static so that the captureless lambda can reach it and its address
// can serve as the listener's key. It is zeroed on each call, so one call must not run inside
// another.
int CountPosts(const char* key, const std::function<void()>& during) {
    static int count;
    count = 0;
    auto listener = EventListener::Keyed(&count, 0, [](EventMessageArgs*) { ++count; });
    EventManager::RegisterEvent(key, listener);
    during();
    EventManager::UnregisterEvent(key, listener);
    return count;
}

TEST_F(PlayerBehaviourTest, CreatedAtInitPosAndHeadingForTheChairWithTheTableShot) {
    const PlayerMoveParameter& init = Place("InitPos");
    EXPECT_LT(glm::distance(player->transform().position(), init.pos), 0.05f);
    EXPECT_FALSE(player->isEnterSite);
    EXPECT_EQ(player->targetPos, Place("Chair").pos);
    EXPECT_EQ(GameIo::SceneManager()->player.Get(), player);
    EXPECT_EQ(CameraControl::Instance()->lastType, ESceneType::Table);
    for (auto* part : {static_cast<const void*>(player->CharacterAniLogic.Get()),
                       static_cast<const void*>(player->AnimatorEvent.Get()),
                       static_cast<const void*>(player->AnimatorIK.Get()), static_cast<const void*>(player->FaceUpdate.Get()),
                       static_cast<const void*>(player->roleProperty.Get()), static_cast<const void*>(player->AvatarNode.Get()),
                       static_cast<const void*>(player->playerSetting.Get())})
        EXPECT_NE(part, nullptr);
}

TEST_F(PlayerBehaviourTest, WalksToTheChairTurnsForHalfASecondThenSitsAndSlidesOntoTheSeat) {
    const glm::vec3 chair = Place("Chair").pos;
    const glm::vec3 heading = glm::normalize(chair - Place("InitPos").pos);
    // The walk began in the step run by SetUp, so its start lies one frame before the current
    // time.
    const double setOff = engine.time() - engine.deltaTime();
    engine.RunFrames(5);
    EXPECT_EQ(body->GetInteger("Speed"), 1);
    EXPECT_GT(glm::dot(player->transform().forward(), heading), 0.999f) << "it faces where it walks";

    ASSERT_TRUE(StepUntil([&] { return player->isEnterSite; }));
    EXPECT_LE(glm::distance(player->transform().position(), chair), PlayerBehaviour::kArriveDistance);
    // Walking time should be distance divided by moveSpeed; the 0.05 allowance takes up frame
    // rounding and the stop up to kArriveDistance short of the chair.
    EXPECT_NEAR(engine.time() - setOff, glm::distance(Place("InitPos").pos, chair) / player->moveSpeed, 0.05);
    EXPECT_EQ(body->GetInteger("Speed"), 0);

    const double arrived = engine.time();
    StepFor(0.45f);
    EXPECT_NE(player->CharacterAniLogic->lastType, ECharacterAnimId::SitDown) << "not before the turn ends";
    EXPECT_GT(std::abs(Yaw() - 180.0f), 0.5f);
    ASSERT_TRUE(StepUntil([&] { return player->CharacterAniLogic->lastType == ECharacterAnimId::SitDown; }, 20));
    EXPECT_NEAR(engine.time() - arrived, PlayerBehaviour::kTurnToSeatTime, 0.015);
    EXPECT_NEAR(Yaw(), 180.0f, 0.01f);

    // The "SitDown" clip event slides the customer 0.4 onto the seat over a second.
    const float seatZ = player->transform().position().z;
    // The clip raises its event some time after the state starts, so the slide is recognised by z
    // having moved 0.01. The next 1.05 s then outlasts the one-second slide, and z must have
    // settled at the full kSeatSlide.
    ASSERT_TRUE(StepUntil([&] { return player->transform().position().z > seatZ + 0.01f; }, 200));
    StepFor(1.05f);
    EXPECT_NEAR(player->transform().position().z, seatZ + PlayerBehaviour::kSeatSlide, 1e-5f);
    ASSERT_TRUE(StepUntil([&] { return player->isSitDownDone; }, 200));
}

TEST_F(PlayerBehaviourTest, AMovementTargetMissingFromTheConfigurationIsIgnored) {
    ASSERT_TRUE(StepUntil([&] { return player->isEnterSite; }));
    const glm::vec3 before = player->transform().position();
    player->SetMoveTarget("Nowhere", false);
    player->SetMoveTarget("Nowhere", true);
    engine.RunFrames(5);
    EXPECT_TRUE(player->isEnterSite);
    EXPECT_EQ(player->transform().position(), before);
}

TEST_F(PlayerBehaviourTest, EnteringAProcedureSeatsTheCustomerAndCopiesItsFaceSettings) {
    Seat();
    const GameConfig& config = *GameIo::GameConfig();
    for (EGameLevelMode mode : {EGameLevelMode::Injection, EGameLevelMode::Tattoo, EGameLevelMode::Wrinkle,
                                EGameLevelMode::EyeBag, EGameLevelMode::ShaveArmpits}) {
        SCOPED_TRACE(std::string(EnumName(mode)));
        const FaceAnimData& expected = *config.GetFaceAnimData(mode);
        // The previous round left lastType at ZuoDaiJi. Without this reset the check that the pose
        // is not yet requested would fail from the second mode on.
        player->CharacterAniLogic->lastType = ECharacterAnimId::Idle;
        Enter(mode);
        EXPECT_EQ(player->FaceUpdate->isCanCloseEye, expected.IsCanCloseEye);
        EXPECT_EQ(player->FaceUpdate->IsCanEyeStandby, expected.IsCanEyeStandby);
        EXPECT_EQ(player->AnimatorIK->isHeadLookCam, expected.IsLookCam);
        EXPECT_EQ(player->AnimatorIK->isHeadIkUpdate, expected.IsTrunHead);
        EXPECT_EQ(player->curFaceAnimData.LR_HeadAngle, expected.LR_HeadAngle);
        EXPECT_EQ(player->FaceAnimFollow, player->FaceAnimArea.eyeArea);
        EXPECT_NE(player->CharacterAniLogic->lastType, ECharacterAnimId::ZuoDaiJi) << "a physics step later";
        // The comparison is strict: from a count of 10 the wait ends at 12. That leaves room for
        // the seated pose, which is requested a physics step after the event.
        const int64_t steps = engine.fixedStepCount();
        ASSERT_TRUE(StepUntil([&] { return engine.fixedStepCount() > steps + 1; }, 10));
        EXPECT_EQ(player->CharacterAniLogic->lastType, ECharacterAnimId::ZuoDaiJi);
        StepFor(0.5f);
    }
}

TEST_F(PlayerBehaviourTest, LeavingAProcedureStopsTheCameraLookAndResetsTheEyes) {
    Seat();
    Enter(EGameLevelMode::Tattoo);
    player->FaceUpdate->OnCloseAllEyes();
    player->FaceUpdate->OnLookLeft();
    StepFor(0.3f);
    ASSERT_TRUE(player->AnimatorIK->isHeadLookCam);
    EventManager::PostEvent(EventKey::ExitGameMode);
    EXPECT_FALSE(player->AnimatorIK->isHeadLookCam);
    EXPECT_FALSE(player->FaceUpdate->isCloseEye);
    StepFor(0.25f);
    EXPECT_EQ(player->FaceUpdate->tiling, FaceUpdate::kLookCentre);
}

TEST_F(PlayerBehaviourTest, TheVictoryIsFourOrFiveWithEqualChanceNeverSix) {
    Seat();
    std::map<int, int> seen;
    // With 4000 fair draws the standard deviation is sqrt(4000 * 0.25), about 32, so the margin of
    // 150 is more than four deviations and a chance failure is very rare.
    for (int i = 0; i < 4000; ++i) {
        player->PlayVictoryAnim();
        ++seen[body->GetInteger("Action")];
    }
    // The size is checked before seen[4] and seen[5] are read, because operator[] inserts a
    // missing key. Two keys holding about 2000 each leave no room for a 6.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[4], 2000, 150);
    EXPECT_NEAR(seen[5], 2000, 150);
    player->CharacterAniLogic->PauseAnim();
    player->PlayVictoryAnim();
    EXPECT_FALSE(player->CharacterAniLogic->isPause) << "the victory lets a paused pose go";
}

TEST_F(PlayerBehaviourTest, TheStandUpEventSlidesBackAndPostsThatTheCustomerStood) {
    Seat();
    const float z = player->transform().position().z;
    // The post has to happen inside OnAnimEvent, not when the slide ends, since counting stops as
    // soon as the call returns.
    int posts = CountPosts(EventKey::GameOverRoleStandUp, [&] { player->OnAnimEvent(AnimEventDefine::StandUp); });
    EXPECT_EQ(posts, 1);
    StepFor(0.25f);
    EXPECT_GT(player->transform().position().z, z - PlayerBehaviour::kSeatSlide + 0.01f);
    StepFor(0.3f);
    EXPECT_NEAR(player->transform().position().z, z - PlayerBehaviour::kSeatSlide, 1e-4f);
    posts = CountPosts(EventKey::GameOverRoleStandUp, [&] { player->OnAnimEvent("Something"); });
    EXPECT_EQ(posts, 0);
}

TEST_F(PlayerBehaviourTest, TheBodyTurnTakesTheShortestWay) {
    struct Case {
        // From a yaw of 180, a target of -100 is the same heading as 260, so the short way is +80
        // and passes 220 halfway. A target of 100 is 80 the other way and passes 140; 180 is no
        // turn at all.
        float to, halfway;
    } cases[] = {{-100.0f, 220.0f}, {100.0f, 140.0f}, {180.0f, 180.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        Seat();
        player->TrunBody(c.to, 1.0f);
        StepFor(0.5f);
        const float halfway = Yaw();
        // The bounds leave room for an eased turn. For a halfway value of 220 the yaw must have
        // moved more than 19.99 and lie within 20.01 of 220; the long way round, -280, would stand
        // near 40 and fail the second bound.
        EXPECT_GT(std::abs(halfway - 180.0f), std::abs(c.halfway - 180.0f) * 0.5f - 0.01f);
        EXPECT_LT(std::abs(halfway - c.halfway), std::abs(c.halfway - 180.0f) * 0.5f + 0.01f);
        StepFor(0.55f);
        // A quaternion and its negative are the same rotation, so the dot product may come out as
        // 1 or -1; squaring it accepts both.
        EXPECT_NEAR(glm::dot(player->transform().rotation(), platform::EulerToQuat({0, c.to, 0})) *
                        glm::dot(player->transform().rotation(), platform::EulerToQuat({0, c.to, 0})),
                    1.0f, 1e-5f);
    }
}

TEST_F(PlayerBehaviourTest, TheBrushOnTheFaceTurnsTheHeadClosesAnEyeAndSwaysTheCamera) {
    Seat();
    Enter(EGameLevelMode::Wrinkle);
    const FaceAnimData d = player->curFaceAnimData;
    ASSERT_TRUE(d.IsCanCloseEye);
    const glm::vec3 half = player->FaceAnimArea.eyeArea->transform().localScale() * 0.5f;
    const float z = player->FaceAnimFollow->transform().position().z;
    enum Look { Centre, Posed };
    // Heights are offsets from the eye area's height at the moment of the call (the pose moves).
    struct Case {
        // The cases sit on and just outside the limits: x = -half.x still counts as on the face,
        // 0.001 further out does not, and x = LR_Wight still belongs to the middle band. Beyond
        // that band the head turns by LR_HeadAngle.y to the left or .x to the right, an eye closes
        // and the camera sways 0.04 to that side. The height only picks UD_HeadAngle.x above or .y
        // below.
        const char* name;
        glm::vec2 at;
        Look look;
        float lr, ud;  // expected head angles when posed
        bool eyeClosed;
        float sway;
    } cases[] = {
        {"outside, left", {-half.x - 0.001f, 0}, Centre, 0, 0, false, 0.0f},
        {"outside, above", {0, half.y + 0.001f}, Centre, 0, 0, false, 0.0f},
        {"on the rectangle's left edge", {-half.x, 0}, Posed, d.LR_HeadAngle.y, 0, true, -0.04f},
        {"on the band's right edge, above", {d.LR_Wight, half.y}, Posed, 0, d.UD_HeadAngle.x, false, 0.0f},
        {"right and below", {d.LR_Wight + 0.01f, -d.UD_Wight - 0.01f}, Posed, d.LR_HeadAngle.x, d.UD_HeadAngle.y,
         true, 0.04f},
        {"in both bands", {0, 0}, Posed, 0, 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatorIK& ik = *player->AnimatorIK;
        // Each case would otherwise inherit the head pose, closed eye and camera sway of the one
        // before. The 1.6 s wait lets the camera return to the middle.
        ik.isHeadLookCam = false;
        ik.headTargetRotation = glm::quat(1, 0, 0, 0);
        player->FaceUpdate->OnOpenAllEyes();
        CameraControl::Instance()->HorAnim(0.0f);
        StepFor(1.6f);
        const float h = player->FaceAnimFollow->transform().position().y;
        player->FaceLookTarget({c.at.x, h + c.at.y, z});
        if (c.look == Centre) {
            EXPECT_TRUE(ik.isHeadLookCam);
        } else {
            EXPECT_FALSE(ik.isHeadLookCam);
            // The sideways turn goes on x and the nod on z, because the head bone's x axis runs
            // down the neck. The absolute dot product treats q and -q as the same rotation.
            const glm::quat expected = platform::EulerToQuat({c.lr, 0, c.ud});
            EXPECT_NEAR(std::abs(glm::dot(ik.headTargetRotation, expected)), 1.0f, 1e-5f);
        }
        EXPECT_EQ(player->FaceUpdate->isCloseEye, c.eyeClosed);
        StepFor(1.6f);
        EXPECT_NEAR(CameraControl::Instance()->transform().position().x, c.sway, 1e-4f);
    }
}

using PlayerBehaviourLevelTest = CustomerScene;

TEST_F(PlayerBehaviourLevelTest, TheFirstSitDownDoneStartsTheLevelExactlyOnce) {
    GameStateMgr* flow = GameStateMgr::Instance();
    int entries = 0;
    // The address of the local counter is both the listener's key and what the lambda writes
    // through, so the listener has to be unregistered before the counter goes out of scope.
    int* counter = &entries;
    auto listener = EventListener::Keyed(counter, 0, [counter](EventMessageArgs*) { ++*counter; });
    EventManager::RegisterEvent(EventKey::EnterGameMode, listener);
    flow->StartGame();
    PlayerBehaviour* player = flow->Player.Get();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(StepUntil([&] { return player->isSitDownDone; }, 1500));
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(flow->CurModeCount, 1);
    EXPECT_EQ(flow->ConfigIndex, 0);
    player->OnAnimEvent(AnimEventDefine::SitDownDone);
    engine.RunFrames(10);
    EXPECT_EQ(entries, 1) << "a second sit-down signal starts nothing";
    EXPECT_EQ(flow->CurModeCount, 1);
    EventManager::UnregisterEvent(EventKey::EnterGameMode, listener);
}

}  // namespace
