// Delay lists and one-shot waits on the simulated clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/GameDelayEvents.h"
#include "game/core/WaitForTheDelay.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

using platform::Engine;
using platform::GameObject;

namespace {

// An empty component that serves only as the owner whose lifetime and active state the delays
// follow.
struct Owner : platform::Component {};

class DelaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetTargetFrameRate(100);  // 0.01 s frames, a physics step every other frame
        owner = GameObject::Create("Owner")->AddComponent<Owner>();
    }
    // SetUp adds no GameDelayEvents, so the component comes from the first Create call on the
    // owner; use this only after one.
    GameDelayEvents* Events() { return owner->gameObject().GetComponent<GameDelayEvents>(); }
    Engine engine;
    Owner* owner = nullptr;
    std::vector<std::string> fired;
};

TEST_F(DelaysTest, FixedFrameOfOneFiresAtTheFirstPhysicsStep) {
    // The count is in physics steps, not frames, so the first frame, which has no step, must leave
    // it alone.
    GameDelayEvents::CreateFrame(owner, 1, EDelayType::FixedFrame, [&] { fired.push_back("fixed"); });
    ASSERT_EQ(Events()->FixedUpdataEvents.size(), 1u);
    engine.Step();  // t = 0.01: no step yet
    EXPECT_TRUE(fired.empty());
    engine.Step();  // t = 0.02: first physics step
    EXPECT_EQ(fired, (std::vector<std::string>{"fixed"}));
}

TEST_F(DelaysTest, TimeDelaysDueTogetherFireInListOrderAndFollowersStillCountDown) {
    // The first entry is due later (0.015) than the second (0.012), but both are due by 0.02 and
    // they fire in the order they were added, not by due time.
    GameDelayEvents::CreateTime(owner, 0.015f, EDelayType::Time, [&] { fired.push_back("t0"); });
    GameDelayEvents::CreateTime(owner, 0.012f, EDelayType::Time, [&] { fired.push_back("t1"); });
    GameDelayEvents::CreateFrame(owner, 3, EDelayType::Frame, [&] { fired.push_back("f"); });
    engine.Step();  // 0.01
    engine.Step();  // 0.02: both time delays, in list order; the frame delay counts down to 1
    EXPECT_EQ(fired, (std::vector<std::string>{"t0", "t1"}));
    ASSERT_EQ(Events()->UpdataEvents.size(), 1u);
    // Counted down from 3 to 2 to 1 over two frames. Taking the two fired entries out ahead of it
    // must not make the scan skip it on the second frame.
    EXPECT_EQ(Events()->UpdataEvents[0].frameCount, 1);
    engine.Step();
    EXPECT_EQ(fired.back(), "f");
}

TEST_F(DelaysTest, ZeroSecondDelayFiresAtTheFirstLaterFrame) {
    // Moves the clock off zero first, so the due time equals a current time that is not the start
    // value.
    engine.Step();
    GameDelayEvents::CreateTime(owner, 0.0f, EDelayType::Time, [&] { fired.push_back("zero"); });
    engine.Step();
    EXPECT_EQ(fired, (std::vector<std::string>{"zero"}));
}

TEST_F(DelaysTest, AppendedDelayIsExaminedInTheSameScan) {
    GameDelayEvents::CreateFrame(owner, 1, EDelayType::Frame, [&] {
        fired.push_back("first");
        // The action adds to the list being scanned, so the scan must allow for the list growing
        // under it. A count of 0 is already due, hence both fire in one step.
        GameDelayEvents::CreateFrame(owner, 0, EDelayType::Frame, [&] { fired.push_back("appended"); });
    });
    engine.Step();
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "appended"}));
}

TEST_F(DelaysTest, AnActionErrorEndsTheScanAndTheRestWaitsForTheNextFrame) {
    GameDelayEvents::CreateFrame(owner, 1, EDelayType::Frame, [] { throw std::runtime_error("bad"); });
    GameDelayEvents::CreateFrame(owner, 1, EDelayType::Frame, [&] { fired.push_back("later"); });
    // The error does not come out of Step().
    engine.Step();
    EXPECT_TRUE(fired.empty());
    // The failing delay is gone from the list although its action threw; had it stayed, it would
    // throw again on each frame and hold up the entry behind it.
    EXPECT_EQ(Events()->UpdataEvents.size(), 1u);
    engine.Step();
    EXPECT_EQ(fired, (std::vector<std::string>{"later"}));
}

TEST_F(DelaysTest, InactiveOwnerObjectPausesItsLists) {
    GameDelayEvents::CreateFrame(owner, 1, EDelayType::Frame, [&] { fired.push_back("f"); });
    owner->gameObject().SetActive(false);
    // Three frames pass with a count of 1, so a running list would have fired; the count resumes
    // once the object is active.
    engine.RunFrames(3);
    EXPECT_TRUE(fired.empty());
    owner->gameObject().SetActive(true);
    engine.Step();
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(DelaysTest, WaitTimeOnAnOwnerDestroyedMidwayNeverFires) {
    WaitForTheDelay::WaitTime(owner, 1.0f, [&] { fired.push_back("never"); });
    // 50 frames are 0.5 s, half of the wait; the 100 after the owner is destroyed carry the clock
    // past the due time.
    engine.RunFrames(50);
    GameObject::Destroy(owner);
    engine.RunFrames(100);
    EXPECT_TRUE(fired.empty());
}

TEST_F(DelaysTest, WaitsOfGameTimeRealTimeAndFrames) {
    WaitForTheDelay::WaitFrame(owner, 0, [&] { fired.push_back("now"); });
    // A wait of zero frames runs its action inside the call, before any step.
    EXPECT_EQ(fired, (std::vector<std::string>{"now"}));
    WaitForTheDelay::WaitFrame(owner, 2, [&] { fired.push_back("frames"); });
    // With game time stopped, ten frames still advance frames and real time: 2 frames are up
    // first, then 0.05 s, while the game wait stays pending.
    engine.SetTimeScale(0.0f);
    WaitForTheDelay::WaitTime(owner, 0.05f, [&] { fired.push_back("game"); });
    WaitForTheDelay::WaitRealTime(owner, 0.05f, [&] { fired.push_back("real"); });
    engine.RunFrames(10);
    EXPECT_EQ(fired, (std::vector<std::string>{"now", "frames", "real"}));
    engine.SetTimeScale(1.0f);
    // Six frames give 0.06 s, one frame more than the 0.05 s needed, so rounding cannot delay it
    // past the check.
    engine.RunFrames(6);
    EXPECT_EQ(fired.back(), "game");
}

}  // namespace
