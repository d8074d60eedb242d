// The action queue: one-shot "Action" requests, queueing during transitions, "Speed", pausing and
// the directly started states, on the fixture's body controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/character/CharacterAniLogic.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "tests/game/character/RoleFixture.h"

using platform::Animator;
using platform::GameObject;

namespace {

// Tests how animation requests reach the Animator, on a bare object with the fixture's body
// controller and no scene. Requests go in through CharacterAniLogic, engine frames let its tick
// and the Animator advance, and the tests read the "Action" and "Speed" parameters, the base
// layer's state and the waiting queue. Many checks depend on the exact frame, since a request made
// during a transition waits, while one made outside it is applied at once. The two frames run in
// SetUp are needed so that the logic has found its Animator before the first request.
class CharacterAniLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // At 100 frames a second a frame lasts 0.01 s, so the frame counts below can be read as
        // times: 30 frames are 0.3 s.
        engine.SetTargetFrameRate(100);
        GameObject* body = GameObject::Create("Model");
        animator = body->AddComponent<Animator>(rolefixture::BodyController());
        logic = body->AddComponent<CharacterAniLogic>();
        engine.RunFrames(2);  // started, the base layer's clips read
    }
    int Action() const { return animator->GetInteger("Action"); }
    // Knows just the listed states; any other one reads as "?" and shows up as such in a failed
    // comparison.
    std::string State() const {
        for (const char* s : {"Idle", "Run", "SitDown", "ZuoDaiJi", "ShenShou", "Victory4", "Victory5", "death"})
            if (animator->GetCurrentAnimatorStateInfo(0).IsName(s)) return s;
        return "?";
    }
    // Steps until the base layer is out of its transition (bounded).
    void FinishTransition() {
        for (int i = 0; i < 100 && animator->IsInTransition(0); ++i) engine.Step();
        ASSERT_FALSE(animator->IsInTransition(0));
    }

    platform::Engine engine;
    Animator* animator = nullptr;
    CharacterAniLogic* logic = nullptr;
};

TEST_F(CharacterAniLogicTest, StartTakesTheAnimatorOfItsObject) { EXPECT_EQ(logic->m_animator.Get(), animator); }

TEST_F(CharacterAniLogicTest, RequestsDuringATransitionPlayInOrderEachAfterThePreviousTransition) {
    logic->PlayAnimation(ECharacterAnimId::SitDown);
    // No transition is running yet, so the request is written to the parameter within the call.
    EXPECT_EQ(Action(), 2);
    engine.Step();  // the transition to the sit-down starts
    ASSERT_TRUE(animator->IsInTransition(0));
    logic->PlayAnimation(ECharacterAnimId::ZuoDaiJi);
    logic->PlayAnimation(ECharacterAnimId::ShenShou);
    EXPECT_EQ(logic->m_animQueue, (std::deque<int32_t>{12, 9}));
    EXPECT_EQ(Action(), 2) << "queued, not applied";

    // As each transition ends: the state reached, the request the tick then made, what still waits.
    struct Settled {
        std::string state;
        int action;
        size_t waiting;
        // Lets EXPECT_EQ compare the two vectors entry by entry, over all three fields.
        bool operator==(const Settled&) const = default;
    };
    std::vector<Settled> settled;
    for (int i = 0; i < 200 && settled.size() < 3; ++i) {
        // Sampled before and after the step to catch the very frame on which a transition ends. On
        // that frame the tick has already made the next request, but the Animator has not yet
        // begun to act on it.
        const bool wasInTransition = animator->IsInTransition(0);
        engine.Step();
        if (wasInTransition && !animator->IsInTransition(0))
            settled.push_back({State(), Action(), logic->m_animQueue.size()});
    }
    // The queue starts as 12, 9. When the sit-down is reached, 12 is taken and 9 still waits; at
    // the next end 9 is taken and none waits; at the last the queue is empty and the parameter
    // falls back to -1.
    const std::vector<Settled> expected = {{"SitDown", 12, 1}, {"ZuoDaiJi", 9, 0}, {"ShenShou", -1, 0}};
    EXPECT_EQ(settled, expected);
    EXPECT_TRUE(logic->m_animQueue.empty());
    EXPECT_EQ(logic->lastType, ECharacterAnimId::ShenShou);
}

TEST_F(CharacterAniLogicTest, ActionTwentyIsAppliedAtOnceDuringATransition) {
    logic->PlayAnimation(2);
    engine.Step();
    ASSERT_TRUE(animator->IsInTransition(0));
    logic->PlayAnimation(20);
    // Request 20 skips the queue and overwrites the 2 whose transition is still running.
    EXPECT_EQ(Action(), 20);
    EXPECT_TRUE(logic->m_animQueue.empty());
}

TEST_F(CharacterAniLogicTest, ARequestIsConsumedOnce) {
    // One that starts a transition reads -1 on the first tick after that transition.
    logic->PlayAnimation(9);
    engine.Step();
    ASSERT_TRUE(animator->IsInTransition(0));
    // The value must outlast the start of its transition and is cleared when that transition is
    // over.
    EXPECT_EQ(Action(), 9);
    FinishTransition();
    EXPECT_EQ(Action(), -1);
    EXPECT_EQ(State(), "ShenShou");
    engine.RunFrames(30);
    EXPECT_EQ(State(), "ShenShou") << "the consumed request does not start the state again";

    // One that starts nothing is reset on the frame it was made.
    logic->PlayAnimation(ECharacterAnimId::DianTou0);
    EXPECT_EQ(Action(), 3);
    engine.Step();
    EXPECT_EQ(Action(), -1);
}

TEST_F(CharacterAniLogicTest, WithoutAnAnimatorRequestsAreDroppedAndWithAnIdleOneQueued) {
    GameObject* bare = GameObject::Create("Bare");
    // This object has no Animator, so the three calls have nothing to act on and must also leave
    // nothing waiting for later.
    auto* lone = bare->AddComponent<CharacterAniLogic>();
    engine.Step();
    lone->PlayAnimation(4);
    lone->PlayIdle();
    lone->PlayRun();
    EXPECT_TRUE(lone->m_animQueue.empty());

    animator->SetEnabled(false);  // not initialised: requests wait
    logic->PlayAnimation(12);
    EXPECT_EQ(logic->m_animQueue, (std::deque<int32_t>{12}));
    animator->SetEnabled(true);
    engine.RunFrames(3);
    EXPECT_TRUE(logic->m_animQueue.empty());
    FinishTransition();
    EXPECT_EQ(State(), "ZuoDaiJi");
}

TEST_F(CharacterAniLogicTest, IdleRunPauseAndTheDirectStates) {
    logic->PlayRun();
    EXPECT_EQ(animator->GetInteger("Speed"), 1);
    logic->PlayIdle();
    EXPECT_EQ(animator->GetInteger("Speed"), 0);
    EXPECT_EQ(Action(), 0);
    // Starts the pause checks with nothing left waiting from the calls above.
    logic->ClearAnimQueue();

    logic->PauseAnim();
    EXPECT_TRUE(logic->isPause);
    EXPECT_EQ(animator->speed, 0.0f);
    // A marker value: had the second pause written the speed again, it would read 0 instead of
    // 0.5.
    animator->speed = 0.5f;
    logic->PauseAnim();  // already paused: the speed is left alone
    EXPECT_EQ(animator->speed, 0.5f);
    logic->CancelPauseAnim();
    EXPECT_FALSE(logic->isPause);
    // Resuming sets the speed to 1 and does not bring back the 0.5 from before.
    EXPECT_EQ(animator->speed, 1.0f);

    logic->PlayDieImmediately();
    const auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("death"));
    // No frame is stepped in between: the state is entered directly, 95 % of the way through its
    // clip, with no transition.
    EXPECT_NEAR(info.normalizedTime, 0.95f, 1e-6f);
    for (auto [call, state] : std::vector<std::pair<void (CharacterAniLogic::*)(), const char*>>{
             {&CharacterAniLogic::CloseLeftEye, "CloseLeftEye"},
             {&CharacterAniLogic::CloseRightEye, "CloseRightEye"},
             {&CharacterAniLogic::EyeDefault, "EyeDefault"}}) {
        // Names the state in a failure message, since all three calls share the same check.
        SCOPED_TRACE(state);
        (logic->*call)();
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(state));
    }
}

}  // namespace
