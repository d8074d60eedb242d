// The IK pass: who is called and when, limb goals with weights that ease in and out, look-at and
// local-rotation overrides that last one frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AnimTestRig.h"
#include "platform/anim/Animator.h"
#include "platform/anim/TwoBoneIK.h"
#include "platform/core/Engine.h"

using namespace platform;
using animtest::Rig;

namespace {

// Checks the animator's IK pass on the small humanoid Rig. The controller made here has two layers
// and turns the pass on for the second, so on each engine step the animator poses the bones and
// then calls OnAnimatorIK on the root's components with layer 1. HandGoal sets a goal and weights
// for the right hand there, and Looker turns or overrides the head. The tests step the engine and
// compare bone positions with values worked out by hand. One test calls the two-bone solver
// directly, without an animator.
std::shared_ptr<AnimatorController> IKController() {
    auto c = std::make_shared<AnimatorController>();
    c->AddLayer("Base Layer").AddState("Idle");
    auto& ik = c->AddLayer("IK");
    ik.defaultWeight = 1.0f;
    ik.iKPass = true;
    // Neither state has a motion, so the animated pose is simply the rig as it was built.
    ik.AddState("Empty");
    return c;
}

// A hand goal that fades in and out the way the customer's limb goals do: each pass the weight
// moves a tenth of the way to its target; following snaps it to 0 first, letting go to 1.
class HandGoal : public Component {
public:
    glm::vec3 target{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    bool useRotation = false;
    float curWeight = 0.0f, targetWeight = 0.0f;
    std::vector<int> layers;
    std::vector<glm::vec3> animatedHand;  // GetIKPosition at the start of each pass

    // A repeated call with the same value returns early; without that it would snap the weight
    // back and start the fade again.
    void SetFollow(bool follow) {
        if (follow == m_Follow) return;
        m_Follow = follow;
        targetWeight = follow ? 1.0f : 0.0f;
        curWeight = follow ? 0.0f : 1.0f;
    }
    void OnAnimatorIK(int layer) override {
        layers.push_back(layer);
        auto* animator = GetComponent<Animator>();
        // Read before this pass sets a goal, so it shows where the animation alone puts the hand.
        animatedHand.push_back(animator->GetIKPosition(AvatarIKGoal::RightHand));
        // After letting go the weight must still be sent on every pass until it reaches its
        // target, or the hand would not ease back.
        if (m_Follow || curWeight != targetWeight) {
            curWeight = curWeight + (targetWeight - curWeight) * 0.1f;
            animator->SetIKPositionWeight(AvatarIKGoal::RightHand, curWeight);
            // A rotation weight of 0 lets the tests that check only position ignore the rotation
            // goal.
            animator->SetIKRotationWeight(AvatarIKGoal::RightHand, useRotation ? curWeight : 0.0f);
        }
        if (curWeight > 0.0f) {
            animator->SetIKPosition(AvatarIKGoal::RightHand, target);
            animator->SetIKRotation(AvatarIKGoal::RightHand, rotation);
        }
    }

private:
    bool m_Follow = false;
};

class AnimatorIKTest : public ::testing::Test {
protected:
    Engine engine;
    Rig rig;
    Animator* animator = nullptr;
    HandGoal* goal = nullptr;
    // Sum of the rig's offsets: x is 0.2 + 0.3 + 0.25 = 0.75 and y is 1 + 0.2 + 0.2 + 0.1 = 1.5.
    const glm::vec3 restHand{0.75f, 1.5f, 0.0f};

    void SetUp() override {
        animator = rig.root->AddComponent<Animator>(IKController());
        goal = rig.root->AddComponent<HandGoal>();
        // About 0.35 from the shoulder, inside the arm's reach of 0.55, so the hand can sit
        // exactly at each blend between rest and goal.
        goal->target = {0.45f, 1.3f, 0.15f};
    }
    glm::vec3 Hand() const { return rig.hand->transform().position(); }
};

TEST_F(AnimatorIKTest, PassRunsPerIKLayerAfterThePose) {
    engine.RunFrames(3);
    // Three frames give three calls, each for layer 1; layer 0 has no IK pass and gets none.
    EXPECT_EQ(goal->layers, (std::vector<int>{1, 1, 1}));
    ASSERT_FALSE(goal->animatedHand.empty());
    EXPECT_NEAR(glm::distance(goal->animatedHand[0], restHand), 0.0f, 1e-5f);
    // Outside the pass the IK calls are ignored.
    animator->SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
    EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);
}

TEST_F(AnimatorIKTest, GoalWeightEasesInAndOut) {
    goal->SetFollow(true);
    float expected = 0.0f;
    for (int pass = 1; pass <= 40; ++pass) {
        SCOPED_TRACE(pass);
        engine.Step();
        expected += (1.0f - expected) * 0.1f;  // 0.1, 0.19, 0.271, ...
        EXPECT_NEAR(goal->curWeight, expected, 1e-5f);
        // The hand sits where the weight puts it between its animated place and the goal.
        EXPECT_NEAR(glm::distance(Hand(), glm::mix(restHand, goal->target, expected)), 0.0f, 2e-4f);
        // Bone lengths survive.
        EXPECT_NEAR(glm::distance(rig.lowerArm->transform().position(), Hand()), 0.25f, 1e-4f);
    }
    // What is left after 40 passes is 0.9 to the power 40, about 0.015, so the weight is about
    // 0.985.
    EXPECT_GT(goal->curWeight, 0.98f);

    // Letting go sets the weight to 1 first, so the fade starts from 1 and not from the 0.985
    // reached above.
    goal->SetFollow(false);  // fades out from full weight
    expected = 1.0f;
    for (int pass = 1; pass <= 100; ++pass) {
        SCOPED_TRACE(pass);
        engine.Step();
        expected -= expected * 0.1f;  // 0.9, 0.81, ...
        EXPECT_NEAR(goal->curWeight, expected, 1e-5f);
        EXPECT_NEAR(glm::distance(Hand(), glm::mix(restHand, goal->target, expected)), 0.0f, 2e-4f);
    }
    // After 100 passes the weight is about 0.00003; over the 0.39 between rest and goal that is
    // far below the tolerance.
    EXPECT_NEAR(glm::distance(Hand(), restHand), 0.0f, 2e-4f) << "no drift once the goal has faded";
}

TEST_F(AnimatorIKTest, RotationGoalAndUnreachableTarget) {
    goal->SetFollow(true);
    goal->useRotation = true;
    goal->rotation = glm::angleAxis(glm::radians(60.0f), glm::normalize(glm::vec3(1, 1, 0)));
    goal->target = {2.0f, 2.5f, 0.0f};  // far out of reach
    // Enough passes for the weight to be 1 within float precision, so the goal counts in full.
    engine.RunFrames(200);
    const glm::quat hand = rig.hand->transform().rotation();
    // A quaternion and its negative are the same rotation, so the sign of the dot product does not
    // matter.
    EXPECT_NEAR(std::abs(glm::dot(hand, goal->rotation)), 1.0f, 1e-4f);
    // Stretched toward the target as far as the arm goes.
    const glm::vec3 shoulder = rig.upperArm->transform().position();
    // The straight arm is 0.3 + 0.25 = 0.55 long, while the target is about 2.06 from the
    // shoulder.
    EXPECT_NEAR(glm::distance(Hand(), shoulder), 0.55f, 1e-3f);
    const glm::vec3 toward = glm::normalize(goal->target - shoulder);
    EXPECT_NEAR(glm::dot(glm::normalize(Hand() - shoulder), toward), 1.0f, 1e-4f);
}

TEST(TwoBoneIK, BentLimbReachesAndKeepsItsPlane) {
    Engine engine;
    Rig rig;
    rig.lowerArm->transform().SetLocalEulerAngles({0, 40, 0});  // elbow bent in the xz plane
    // At shoulder height, so the target lies in the same xz plane as the bent elbow, about 0.39
    // from the shoulder and within reach.
    const glm::vec3 target(0.5f, 1.5f, 0.25f);
    // The position weight is 1 and the rotation weight 0, so the identity rotation passed here
    // does not count.
    SolveTwoBoneIK(rig.upperArm->transform(), rig.lowerArm->transform(), rig.hand->transform(), target, 1.0f,
                   glm::quat(1, 0, 0, 0), 0.0f);
    EXPECT_NEAR(glm::distance(rig.hand->transform().position(), target), 0.0f, 1e-4f);
    EXPECT_NEAR(rig.lowerArm->transform().position().y, 1.5f, 1e-4f) << "the elbow stays in the bend plane";
    EXPECT_NEAR(glm::distance(rig.upperArm->transform().position(), rig.lowerArm->transform().position()), 0.3f, 1e-5f);
}

TEST_F(AnimatorIKTest, LookAtTurnsTheHeadAndOverridesLastOneFrame) {
    class Looker : public Component {
    public:
        // override is a keyword only in certain places of a declaration, so it can also be a
        // member's name.
        bool look = false, override = false;
        glm::vec3 point{0.0f};
        void OnAnimatorIK(int) override {
            auto* animator = GetComponent<Animator>();
            if (look) {
                animator->SetLookAtPosition(point);
                animator->SetLookAtWeight(1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
            }
            if (override) animator->SetBoneLocalRotation(HumanBodyBones::Head, glm::angleAxis(0.5f, glm::vec3(1, 0, 0)));
        }
    };
    auto* looker = rig.root->AddComponent<Looker>();
    const glm::vec3 head = rig.head->transform().position();
    looker->look = true;
    looker->point = head + glm::vec3(1, 0, 1);
    engine.Step();
    // The point lies equally far along x and z from the head, so the head must turn 45 degrees.
    EXPECT_NEAR(glm::dot(rig.head->transform().forward(), glm::normalize(glm::vec3(1, 0, 1))), 1.0f, 1e-4f);

    looker->look = false;
    looker->override = true;
    engine.Step();
    EXPECT_NEAR(std::abs(glm::dot(rig.head->transform().localRotation(), glm::angleAxis(0.5f, glm::vec3(1, 0, 0)))),
                1.0f, 1e-5f);
    // With nothing set in the next pass, the override must not carry over from the frame before.
    looker->override = false;
    engine.Step();
    // w is the cosine of half the angle: a leftover turn of 0.5 would give about 0.969, and only
    // no turn gives 1.
    EXPECT_NEAR(rig.head->transform().localRotation().w, 1.0f, 1e-6f) << "back to the animated rotation";
}

}  // namespace
