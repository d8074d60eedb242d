// The animator: states by name, parameters and transitions, clip events, poses and layers.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <string>
#include <vector>

#include "AnimTestRig.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

using namespace platform;
using animtest::Rig;

namespace {

// Receives clip events through the by-name message, as the game's event relay does.
class EventLog : public Component {
public:
    std::vector<std::string> received;
    std::vector<int64_t> frames;
    bool OnMessage(std::string_view message, const std::any& argument) override {
        if (message != "Event") return false;
        received.push_back(std::any_cast<std::string>(argument));
        frames.push_back(Engine::Current().frameCount());
        return true;
    }
};

// Idle (loops, 1 s) and SitDown (2 s, events), Wave on an upper layer; "Action" and "Go" drive them.
std::shared_ptr<AnimatorController> MakeController() {
    auto idle = ClipBuilder("Idle").Loop().Length(1.0f).Path("Hips").Position(0, {0, 1, 0}).Position(1, {0, 1, 0}).Build();
    auto sit = ClipBuilder("SitDown")
                   .Length(2.0f)
                   .Bone(HumanBodyBones::Hips)
                   .Position(0, {0, 1, 0})
                   .Position(2, {0, 0.5f, 0})
                   .Event(0.5f, "Event", "SitDown")
                   .Event(2.0f, "Event", "SitDownDone")
                   .Build();
    auto wave = ClipBuilder("Wave").Loop().Length(1.0f).Bone(HumanBodyBones::RightUpperArm).Euler(0, {0, 0, 90}).Build();
    auto standUp = ClipBuilder("StandUp").Length(1.0f).Event(0.0f, "Event", "StandUp").Build();

    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("Action", AnimatorControllerParameterType::Int).defaultInt = -1;
    c->AddParameter("Speed", AnimatorControllerParameterType::Int);
    c->AddParameter("Go", AnimatorControllerParameterType::Trigger);
    c->AddParameter("Happy", AnimatorControllerParameterType::Bool);
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Idle", idle);
    base.AddState("SitDown", sit);
    base.AddState("StandUp", standUp);
    base.AddState("Run");
    base.AddTransition("Any State", "SitDown").AddCondition(AnimatorConditionMode::Equals, 2, "Action").duration = 0.5f;
    base.AddTransition("Idle", "Run").AddCondition(AnimatorConditionMode::Greater, 0.5f, "Speed").duration = 0.0f;
    base.AddTransition("Run", "Idle").AddCondition(AnimatorConditionMode::Less, 0.5f, "Speed").duration = 0.0f;
    auto& toStand = base.AddTransition("SitDown", "StandUp");
    toStand.AddCondition(AnimatorConditionMode::If, 0, "Go");
    toStand.duration = 0.0f;
    auto& upper = c->AddLayer("Upper");
    upper.defaultWeight = 0.0f;
    upper.AddState("Wave", wave);
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    Engine engine;
    Rig rig;
    Animator* animator = nullptr;
    EventLog* events = nullptr;

    void SetUp() override {
        engine.SetTargetFrameRate(100);  // frames of 0.01 s
        animator = rig.root->AddComponent<Animator>(MakeController());
        events = rig.root->AddComponent<EventLog>();
    }
};

TEST_F(AnimatorTest, StatesStartByNameOnALayerAtANormalisedTime) {
    EXPECT_TRUE(animator->isInitialized());
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Idle"));

    animator->Play("SitDown", 0, 0.95f);
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("SitDown"));
    EXPECT_FALSE(info.IsName("Idle"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.95f);
    EXPECT_FLOAT_EQ(info.length, 2.0f);
    engine.RunFrames(11);  // 0.11 s of a 2 s clip
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.005f, 1e-4f);
    EXPECT_EQ(events->received, std::vector<std::string>{"SitDownDone"}) << "only events after the start time";

    // Playing the state that already plays goes on; an explicit time restarts it there.
    animator->Play("SitDown");
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.005f, 1e-4f);
    animator->Play("SitDown", -1, 0.0f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);

    // A state of an upper layer is found on its layer; unknown states change nothing.
    animator->Play("Wave");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Wave"));
    animator->Play("NoSuchState");
    animator->Play("Idle", 1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Wave"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("SitDown"));
}

TEST_F(AnimatorTest, SpeedScalesTimeAndZeroHoldsIt) {
    animator->Play("SitDown", 0, 0.0f);
    animator->speed = 2.0f;
    engine.RunFrames(10);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-4f);
    animator->speed = 0.0f;
    engine.RunFrames(50);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-4f);
    EXPECT_TRUE(events->received.empty());
}

TEST_F(AnimatorTest, IntegerConditionStartsATimedTransition) {
    animator->SetInteger("Action", 2);
    engine.Step();
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("SitDown"));
    // The request is consumed by whoever set it; the transition does not restart the state it is in.
    animator->SetInteger("Action", -1);
    engine.RunFrames(48);
    EXPECT_TRUE(animator->IsInTransition(0));
    engine.RunFrames(3);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("SitDown"));
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 0.011f);

    // An any-state transition to the state already playing does not restart it.
    animator->SetInteger("Action", 2);
    engine.RunFrames(5);
    EXPECT_FALSE(animator->IsInTransition(0));
}

TEST_F(AnimatorTest, TransitionsFollowTheirConditions) {
    struct Case {
        const char* what;
        int speed;
        const char* expected;
    };
    const Case cases[] = {{"speed 1 runs", 1, "Run"}, {"speed 0 stands", 0, "Idle"}, {"speed 1 again", 1, "Run"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        animator->SetInteger("Speed", c.speed);
        engine.Step();
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(c.expected));
        EXPECT_FALSE(animator->IsInTransition(0)) << "a zero duration switches at once";
    }

    // A trigger waits until a transition uses it, then clears.
    animator->SetTrigger("Go");
    engine.Step();
    EXPECT_TRUE(animator->GetBool("Go")) << "no transition from Run tests it";
    animator->Play("SitDown", 0, 0.0f);
    engine.Step();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("StandUp"));
    EXPECT_FALSE(animator->GetBool("Go"));

    // Unknown parameters and wrong kinds are ignored.
    animator->SetInteger("NoSuchParameter", 3);
    animator->SetFloat("Speed", 3.0f);
    EXPECT_EQ(animator->GetInteger("Speed"), 1);
    EXPECT_FALSE(animator->HasParameter("NoSuchParameter"));
}

TEST_F(AnimatorTest, ClipEventFiresOncePerPassWhateverTheFrameRate) {
    // A looping 1 s clip with an event at 0.5 s and one at 0: 3.25 s make four starts and three middles.
    auto clip = ClipBuilder("Blink").Loop().Length(1.0f).Event(0.0f, "Event", "start").Event(0.5f, "Event", "mid").Build();
    for (int fps : {7, 30, 60, 100, 144, 1000}) {
        SCOPED_TRACE(::testing::Message() << fps << " frames per second");
        Engine local;
        local.SetTargetFrameRate(fps);
        auto controller = std::make_shared<AnimatorController>();
        controller->AddLayer("Base Layer").AddState("Blink", clip);
        GameObject* face = GameObject::Create("Face");
        face->AddComponent<Animator>(controller);
        auto* log = face->AddComponent<EventLog>();
        local.RunFrames(3 * fps + fps / 4);
        int starts = 0, mids = 0;
        for (const auto& e : log->received) (e == "start" ? starts : mids)++;
        EXPECT_EQ(starts, 4);
        EXPECT_EQ(mids, 3);
    }
}

TEST_F(AnimatorTest, EndEventOfAClipThatDoesNotLoopFiresOnce) {
    animator->Play("SitDown", 0, 0.0f);
    engine.RunFrames(400);  // 4 s: past the 2 s end, the state stays on its last pose
    EXPECT_EQ(events->received, (std::vector<std::string>{"SitDown", "SitDownDone"}));
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.9f);
    EXPECT_NEAR(rig.hips->transform().localPosition().y, 0.5f, 1e-5f);
    // The events arrive in the frame that passes their time: 0.5 s and 2.0 s in.
    ASSERT_EQ(events->frames.size(), 2u);
    EXPECT_NEAR(static_cast<double>(events->frames[1] - events->frames[0]), 150.0, 1.0);
}

TEST_F(AnimatorTest, EventsOfTheDestinationFireDuringATransition) {
    animator->Play("SitDown", 0, 0.0f);
    animator->CrossFadeInFixedTime("StandUp", 0.5f);  // StandUp has an event at 0
    engine.Step();
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_NE(std::find(events->received.begin(), events->received.end(), "StandUp"), events->received.end());
}

TEST_F(AnimatorTest, PoseBlendsDuringTransitionsAndByLayerWeight) {
    // Idle holds the hips at 1; SitDown lowers them from 1 to 0.5 over 2 s.
    engine.Step();
    EXPECT_NEAR(rig.hips->transform().localPosition().y, 1.0f, 1e-5f);
    animator->Play("SitDown", 0, 0.5f);  // hips at 0.75
    engine.Step();
    EXPECT_NEAR(rig.hips->transform().localPosition().y, 0.75f - 0.0025f, 1e-4f);

    // Half way through a 1 s cross-fade back to Idle: halfway between the two poses.
    animator->CrossFadeInFixedTime("Idle", 1.0f, 0);
    engine.RunFrames(50);
    EXPECT_TRUE(animator->IsInTransition(0));
    const float sitting = 0.75f - 0.0025f - 0.25f * 0.5f;  // SitDown went on moving meanwhile
    EXPECT_NEAR(rig.hips->transform().localPosition().y, 0.5f * sitting + 0.5f * 1.0f, 2e-3f);

    // An upper layer overrides the bones it animates by its weight.
    animator->Play("Wave", 1);
    animator->SetLayerWeight(1, 0.5f);
    engine.Step();
    const glm::vec3 euler = rig.upperArm->transform().localEulerAngles();
    EXPECT_NEAR(euler.z, 45.0f, 0.01f);
    EXPECT_NEAR(rig.head->transform().localRotation().w, 1.0f, 1e-6f) << "untouched bones stay";
}

TEST_F(AnimatorTest, ClipListAndBones) {
    auto clips = animator->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].clip->name, "Idle");
    EXPECT_FLOAT_EQ(clips[0].weight, 1.0f);
    EXPECT_EQ(animator->runtimeAnimatorController()->animationClips().size(), 4u);
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head), &rig.head->transform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::LeftHand), nullptr);
    EXPECT_EQ(animator->GetLayerIndex("Upper"), 1);
    EXPECT_EQ(animator->GetLayerWeight(0), 1.0f);

    // Bones under other names are mapped once; the lookup follows a renamed hierarchy after Rebind.
    GameObject* jaw = animtest::Child(rig.head, "JawBone", {0, -0.05f, 0.05f});
    animator->SetHumanBoneName(HumanBodyBones::Jaw, "JawBone");
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Jaw), &jaw->transform());
    GameObject::Destroy(jaw);
    engine.Step();
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Jaw), nullptr);
}

TEST_F(AnimatorTest, WithoutControllerOrWhileDisabledNothingPlays) {
    GameObject* other = GameObject::Create("Other");
    auto* bare = other->AddComponent<Animator>();
    EXPECT_FALSE(bare->isInitialized());
    bare->Play("Idle");
    bare->SetInteger("Action", 1);
    engine.Step();
    EXPECT_FALSE(bare->IsInTransition(0));

    animator->keepAnimatorStateOnDisable = true;
    animator->Play("SitDown", 0, 0.0f);
    animator->SetEnabled(false);
    EXPECT_FALSE(animator->isInitialized());
    engine.RunFrames(100);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    animator->SetEnabled(true);
    engine.RunFrames(10);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.05f, 1e-4f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("SitDown"));

    // By default a deactivated animator starts over when its object comes back.
    animator->keepAnimatorStateOnDisable = false;
    animator->SetInteger("Speed", 1);
    rig.root->SetActive(false);
    rig.root->SetActive(true);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_EQ(animator->GetInteger("Speed"), 0);
    EXPECT_EQ(animator->GetInteger("Action"), -1);
}

}  // namespace
