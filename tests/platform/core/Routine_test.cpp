// Routines: waits of game time, real time, frames and end of frame; death with the owner.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

using namespace platform;

namespace {

struct Host : Component {
    int fired = 0;
    int64_t firedFrame = -1;
};

Routine AfterSeconds(Host* host, float seconds) {
    co_await WaitForSeconds{seconds};
    ++host->fired;
    host->firedFrame = Time::frameCount();
}

Routine AfterRealSeconds(Host* host, float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    ++host->fired;
}

Routine EndOfFrames(Host* host, int count) {
    for (int i = 0; i < count; ++i) co_await WaitForEndOfFrame{};
    ++host->fired;
    host->firedFrame = Time::frameCount();
}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetTargetFrameRate(10);  // 0.1 s frames
        host = GameObject::Create("Host")->AddComponent<Host>();
    }
    Engine engine;
    Host* host = nullptr;
};

TEST_F(RoutineTest, GameTimeWaitFollowsTimeScale) {
    host->StartCoroutine(AfterSeconds(host, 0.5f));
    engine.RunFrames(4);
    EXPECT_EQ(host->fired, 0);
    engine.Step();
    EXPECT_EQ(host->fired, 1);
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(RoutineTest, RealTimeWaitIgnoresTimeScale) {
    engine.SetTimeScale(0.0f);
    host->StartCoroutine(AfterRealSeconds(host, 0.3f));
    host->StartCoroutine(AfterSeconds(host, 0.1f));
    engine.RunFrames(3);
    EXPECT_EQ(host->fired, 1);
}

TEST_F(RoutineTest, EndOfFrameWaitsCountFrameEnds) {
    engine.Step();
    host->StartCoroutine(EndOfFrames(host, 1));
    engine.Step();
    EXPECT_EQ(host->fired, 1);
    EXPECT_EQ(host->firedFrame, 2);
    host->StartCoroutine(EndOfFrames(host, 3));
    engine.RunFrames(3);
    EXPECT_EQ(host->fired, 2);
    EXPECT_EQ(host->firedFrame, 5);
}

TEST_F(RoutineTest, DiesWithItsOwnerOrDeactivation) {
    host->StartCoroutine(AfterSeconds(host, 1.0f));
    engine.RunFrames(5);
    GameObject::Destroy(host);
    engine.RunFrames(20);
    EXPECT_EQ(engine.RoutineCount(), 0u);

    auto* other = GameObject::Create("Other")->AddComponent<Host>();
    other->StartCoroutine(AfterSeconds(other, 0.2f));
    other->gameObject().SetActive(false);
    other->gameObject().SetActive(true);
    engine.RunFrames(5);
    EXPECT_EQ(other->fired, 0);
}

TEST_F(RoutineTest, StopCoroutineCancelsOneRoutine) {
    auto a = host->StartCoroutine(AfterSeconds(host, 0.2f));
    host->StartCoroutine(AfterSeconds(host, 0.2f));
    host->StopCoroutine(a);
    engine.RunFrames(5);
    EXPECT_EQ(host->fired, 1);
}

}  // namespace
