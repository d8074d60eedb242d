// The head look (formula, the 60-degree limit, the head really turning toward the camera), the
// posed turns and their events, and the limb goals easing in and out.
#include "game/character/AnimatorIK.h"
#include "game/character/AvatarNode.h"
#include "game/character/CameraControl.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "platform/camera/Camera.h"
#include "tests/game/character/CustomerScene.h"

using platform::AvatarIKGoal;
using platform::EulerToQuat;
using platform::HumanBodyBones;

namespace {

// Exercises what the character's AnimatorIK does as frames pass: choosing a head target, easing
// the head toward it, and blending hand goals into the animator. The fixture seats a customer and
// keeps raw pointers to its parts. A test sets flags, targets or the camera rig, steps the engine,
// then reads back fields and bones. While isHeadLookCam is on, a step replaces headTargetRotation,
// so tests of posed turns need it off.
bool SameRotation(const glm::quat& a, const glm::quat& b, float tolerance = 1e-5f) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; equal rotations
    // give a magnitude of 1.
    return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < tolerance;
}

TEST(AnimatorIKFormula, HeadLookTargetFollowsTheRuleAndTheSixtyDegreeLimit) {
    const glm::vec3 facingRoom{0, 0, -1};  // a customer at yaw 180
    // Pitch and yaw trade places: x is the customer's 180 minus the look yaw, z is 360 minus the
    // look pitch. For {350, 195, 0} that gives x = -15 and z = 10. The limit is measured from the
    // origin: {0, 10, -1} lies about 84 degrees off -z, so the head stays straight, while a point
    // at the origin has no direction and is not limited.
    struct Case {
        const char* name;
        glm::vec3 point, lookEuler;
        glm::vec3 expected;  // Euler degrees
    } cases[] = {
        {"straight ahead, level", {0, 1.6f, -4}, {0, 180, 0}, {0, 0, 0}},
        {"to its right and above", {-1, 2, -4}, {350, 195, 0}, {-15, 0, 10}},
        {"to its left and below", {1, 1, -4}, {12, 168, 0}, {12, 0, 348}},
        {"more than sixty degrees off", {0, 10, -1}, {300, 180, 0}, {0, 0, 0}},
        {"at the origin", {0, 0, 0}, {20, 200, 0}, {-20, 0, 340}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::quat got = AnimatorIK::HeadLookTarget(facingRoom, 180.0f, c.point, c.lookEuler);
        EXPECT_TRUE(SameRotation(got, EulerToQuat(c.expected))) << platform::QuatToEuler(got).x << ", "
                                                                 << platform::QuatToEuler(got).z;
    }
}

class AnimatorIKTest : public CustomerScene {
protected:
    void SetUp() override {
        CustomerScene::SetUp();
        player = SpawnSeated();
        ASSERT_NE(player, nullptr);
        ik = player->AnimatorIK.Get();
        head = ik->GetBone(HumanBodyBones::Head);
        ASSERT_NE(head, nullptr);
        CameraControl* control = CameraControl::Instance();
        rig = &control->transform();
        // The walk's shot, asked for when the customer set off, would carry the camera away.
        for (platform::Tween* shot : {&control->moveTween, &control->rotTween, &control->fovTween}) shot->Kill();
    }
    // The head's face direction: its local +y.
    glm::vec3 Face() const { return glm::normalize(head->rotation() * glm::vec3(0, 1, 0)); }
    float AngleToCamera() const {
        const glm::vec3 to = glm::normalize(platform::Camera::main()->transform().position() - head->position());
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
        // the clamp prevents that.
        return glm::degrees(std::acos(glm::clamp(glm::dot(Face(), to), -1.0f, 1.0f)));
    }

    PlayerBehaviour* player = nullptr;
    AnimatorIK* ik = nullptr;
    platform::Transform* head = nullptr;
    platform::Transform* rig = nullptr;
};

TEST_F(AnimatorIKTest, ACameraFarOffTheCustomersForwardLeavesTheHeadStraight) {
    ik->headTargetRotation = EulerToQuat({10, 0, 10});
    rig->SetPosition({-3.0f, 1.6f, -0.5f});  // seen from the origin, well over 60 degrees off -z
    ik->isHeadLookCam = true;
    engine.Step();
    EXPECT_TRUE(SameRotation(ik->headTargetRotation, glm::quat(1, 0, 0, 0)));
}

TEST_F(AnimatorIKTest, TheHeadEasesTowardItsTargetAtTwicePerSecondAndOnlyWhileTurningIsOn) {
    // With camera look on, the step would overwrite the target that LR_TrunHead sets.
    ik->isHeadLookCam = false;
    ik->curRotation = glm::quat(1, 0, 0, 0);
    ik->LR_TrunHead(20.0f);
    engine.Step();
    const float dt = static_cast<float>(engine.deltaTime());
    // The share moved in a frame is 2 * dt: a 0.01 s frame covers 2 percent, about 0.4 of the 20
    // degrees.
    const glm::quat expected = glm::normalize(glm::mix(glm::quat(1, 0, 0, 0), EulerToQuat({20, 0, 0}), 2.0f * dt));
    EXPECT_TRUE(SameRotation(ik->curRotation, expected, 1e-6f));
    EXPECT_TRUE(SameRotation(head->localRotation(), ik->curRotation, 1e-6f));

    ik->isHeadIkUpdate = false;
    const glm::quat held = ik->curRotation;
    engine.RunFrames(10);
    // Compared exactly: with updating off, ten frames must not touch the value, though the target
    // is still 20 degrees.
    EXPECT_EQ(ik->curRotation, held);
}

// On the fixture and on the shipped model: the head's axes and the rule agree.
class AnimatorIKLookTest : public AnimatorIKTest, public ::testing::WithParamInterface<bool> {
protected:
    // Set in the constructor because gtest runs it before SetUp, which spawns the customer.
    AnimatorIKLookTest() { fixtureModel = GetParam(); }
};

TEST_P(AnimatorIKLookTest, LookingAtTheCameraTurnsTheFaceTowardItWhereverItStandsInFront) {
    const glm::vec3 headAt = head->position();
    struct Case {
        const char* name;
        glm::vec3 offset;  // camera from the head, in world terms (the customer faces -z)
    } cases[] = {
        {"to its right", {-0.6f, 0, -1.2f}},
        {"to its left and above", {0.5f, 0.5f, -1.2f}},
        {"below", {0, -0.5f, -1.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ik->isHeadLookCam = false;
        ik->headTargetRotation = ik->curRotation = glm::quat(1, 0, 0, 0);
        rig->SetPosition(headAt + c.offset);
        // The rig must face the head as well as stand in place, because the look rule works from
        // Euler angles. The LH form makes +z the forward axis.
        rig->SetRotation(glm::quatLookAtLH(glm::normalize(-c.offset), glm::vec3(0, 1, 0)));
        engine.Step();
        const float before = AngleToCamera();
        ik->isHeadLookCam = true;
        // At twice per second, 3 s leaves about e^-6, or 0.25 percent, of the turn to go, so the
        // 20 percent allowed below is room for a rule that need not aim exactly.
        StepFor(3.0f);
        EXPECT_NE(ik->HeadChild.Get(), nullptr);
        EXPECT_EQ(ik->HeadChild->transform().parent(), head);
        EXPECT_LT(AngleToCamera(), before * 0.2f) << "from " << before << " degrees";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, AnimatorIKLookTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fixture" : "Shipped"; });

TEST_F(AnimatorIKTest, TurnEventsPoseTheHeadAndResetsLookAtTheCameraAgain) {
    using Call = std::function<void()>;
    // In the angle pairs left is x and right is y, but up is y and down is x. The expected poses
    // are read from the component when the table is built.
    struct Case {
        const char* name;
        Call call;
        bool looksAtCamera;
        glm::vec2 xz;  // expected pose (x and z Euler angles) when posed
    } cases[] = {
        {"GameRoleRotHeadLeft", [] { EventManager::PostEvent(EventKey::GameRoleRotHeadLeft); }, false,
         {ik->LR_HeadAngle.x, 0}},
        {"GameRoleRotHeadRight", [] { EventManager::PostEvent(EventKey::GameRoleRotHeadRight); }, false,
         {ik->LR_HeadAngle.y, 0}},
        {"OnHeadUp", [this] { ik->OnHeadUp(); }, false, {0, ik->UD_HeadAngle.y}},
        {"OnHeadDown", [this] { ik->OnHeadDown(); }, false, {0, ik->UD_HeadAngle.x}},
        {"OnHeadUDCenter", [this] { ik->OnHeadUDCenter(); }, false, {0, 0}},
        {"GameRoleRotHeadCenter", [] { EventManager::PostEvent(EventKey::GameRoleRotHeadCenter); }, true, {}},
        {"GameRoleResetFace", [] { EventManager::PostEvent(EventKey::GameRoleResetFace); }, true, {}},
    };
    // With zero angles a turn would match the identity set before each call and prove nothing.
    ASSERT_NE(ik->LR_HeadAngle, glm::vec2(0.0f)) << "the template authors the turns";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ik->isHeadLookCam = !c.looksAtCamera;
        // A turn keeps the other axis, so a left-right angle from an earlier case would leak into
        // an up-down one.
        ik->headTargetRotation = glm::quat(1, 0, 0, 0);
        c.call();
        EXPECT_EQ(ik->isHeadLookCam, c.looksAtCamera);
        if (!c.looksAtCamera) {
            EXPECT_TRUE(SameRotation(ik->headTargetRotation, EulerToQuat({c.xz.x, 0, c.xz.y})));
        }
    }
    // A turn keeps the other axis: left-right, then up-down, gives both.
    ik->LR_TrunHead(12.0f);
    ik->UD_TrunHead(-6.0f);
    EXPECT_TRUE(SameRotation(ik->headTargetRotation, EulerToQuat({12, 0, -6})));
}

TEST_F(AnimatorIKTest, LimbGoalsFadeInAndOutByATenthPerPassAndStayForReuse) {
    const glm::vec3 target = head->position() + glm::vec3(-0.3f, 0.1f, -0.2f);
    std::shared_ptr<IKData> goal = ik->SetIKData(AvatarIKGoal::RightHand, target, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(goal);
    EXPECT_TRUE(goal->IsFollow());
    platform::Animator& body = *player->CharacterAniLogic->m_animator;
    float expected = 0.0f;
    for (int pass = 1; pass <= 5; ++pass) {
        engine.Step();
        // Each pass closes a tenth of the gap to 1: 0.1, 0.19, 0.271, and about 0.41 after five.
        expected += (1.0f - expected) * 0.1f;
        EXPECT_NEAR(goal->curWeight, expected, 1e-6f) << "pass " << pass;
        EXPECT_NEAR(body.GetIKPositionWeight(AvatarIKGoal::RightHand), expected, 1e-6f);
    }
    // Closing lifts the weight from about 0.41 to 1 before it decays: 0.9, 0.81, and about 0.59
    // after five passes.
    ik->CloseIKDate(AvatarIKGoal::RightHand);
    EXPECT_FALSE(goal->IsFollow());
    EXPECT_EQ(goal->curWeight, 1.0f) << "fades out from full weight";
    expected = 1.0f;
    for (int pass = 1; pass <= 5; ++pass) {
        engine.Step();
        expected *= 0.9f;
        EXPECT_NEAR(goal->curWeight, expected, 1e-6f) << "pass " << pass;
    }
    // A closed goal stays in the dictionary, and setting it again hands back the same object with
    // its weight at 0, so a pointer held from the first call still refers to the live goal.
    EXPECT_EQ(ik->ikDic.at(AvatarIKGoal::RightHand), goal);
    EXPECT_EQ(ik->SetIKData(AvatarIKGoal::RightHand, target, glm::quat(1, 0, 0, 0)), goal) << "reused";
    EXPECT_EQ(goal->curWeight, 0.0f);
}

TEST_F(AnimatorIKTest, ASoftGoalEasesTowardItsTargetAHardOneSnapsAndATransformIsFollowed) {
    platform::Transform* hand = ik->GetBone(HumanBodyBones::RightHand);
    ASSERT_NE(hand, nullptr);
    platform::GameObject* anchor = player->AvatarNode->Lift_Hand_R.Get();
    ASSERT_NE(anchor, nullptr);
    std::shared_ptr<IKData> goal = ik->SetIKData(AvatarIKGoal::RightHand, &anchor->transform());
    engine.Step();
    const glm::vec3 animated = goal->curFollowpos;  // the first soft step from the sampled pose
    EXPECT_EQ(goal->pos, anchor->transform().position());
    EXPECT_GT(glm::distance(animated, goal->pos), 0.05f) << "a soft goal has gone only a tenth of the way";

    goal->followType = EIKFollowType::Hard;
    // The goal was given a transform and not a point, so moving the anchor must move the goal
    // without another SetIKData call.
    anchor->transform().SetPosition(anchor->transform().position() + glm::vec3(0, 0.02f, 0));
    engine.Step();
    EXPECT_EQ(goal->curFollowpos, anchor->transform().position()) << "hard: on the target, which it follows";
    StepFor(1.0f);
    EXPECT_LT(glm::distance(hand->position(), anchor->transform().position()), 0.02f) << "the hand is there";
}

// Closing sets the weight to 1, so the next pass applies the goal almost in full. Its follow
// position must therefore begin near the animated hand; begun at the distant target, it would make
// the hand jump.
TEST_F(AnimatorIKTest, AGoalReleasedBeforeAnyPassFadesFromTheAnimatedPose) {
    std::shared_ptr<IKData> goal = ik->SetIKData(AvatarIKGoal::RightHand, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    ik->CloseIKDate(AvatarIKGoal::RightHand);
    platform::Transform* hand = ik->GetBone(HumanBodyBones::RightHand);
    const glm::vec3 before = hand->position();
    engine.Step();
    EXPECT_LT(glm::distance(goal->curFollowpos, before), 0.5f) << "not from the far-away marker";
    EXPECT_LT(glm::distance(hand->position(), before), 0.5f);
}

}  // namespace
