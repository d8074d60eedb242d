// Later-frame delivery of service callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/MainThreadCallbacks.h"

using platform::Engine;
using platform::MainThreadCallbacks;

// Checks the queue that holds callbacks until a later engine frame. PostOnCurrent hands a callback
// and an optional frame delay to the current engine's module, and Step runs those that are due in
// posting order. The queue belongs to its engine and goes away with it; with no engine the
// callback runs inside the post.
TEST(MainThreadCallbacks, NeverRunsInThePostingFrameAndKeepsPostingOrder) {
    Engine engine;
    std::vector<int> ran;
    MainThreadCallbacks::PostOnCurrent([&] { ran.push_back(1); }, 0);  // 0 still means "a later frame"
    MainThreadCallbacks::PostOnCurrent([&] { ran.push_back(2); });
    MainThreadCallbacks::PostOnCurrent([&] { ran.push_back(3); }, 3);
    EXPECT_TRUE(ran.empty());
    engine.Step();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    engine.Step();
    EXPECT_EQ(ran.size(), 2u);
    engine.Step();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(engine.GetModule<MainThreadCallbacks>().Pending(), 0u);
}

TEST(MainThreadCallbacks, ACallbackPostingAgainRunsOnTheNextFrameAndAThrowDoesNotStopTheOthers) {
    Engine engine;
    int second = 0, after = 0;
    // The inner post happens while the first Step is delivering. It has to wait for the next
    // frame, or a callback that reposts itself could keep one frame busy forever.
    MainThreadCallbacks::PostOnCurrent([&] { MainThreadCallbacks::PostOnCurrent([&] { ++second; }); });
    MainThreadCallbacks::PostOnCurrent([] { throw std::runtime_error("callback fault"); });
    MainThreadCallbacks::PostOnCurrent([&] { ++after; });
    engine.Step();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(after, 1);
    engine.Step();
    EXPECT_EQ(second, 1);
}

TEST(MainThreadCallbacks, PendingCallbacksDieWithTheirEngine) {
    int ran = 0;
    {
        Engine engine;
        MainThreadCallbacks::PostOnCurrent([&] { ++ran; });
    }
    Engine next;
    next.RunFrames(2);
    EXPECT_EQ(ran, 0);
}

TEST(MainThreadCallbacks, WithoutAnEngineRunsAtOnce) {
    int ran = 0;
    MainThreadCallbacks::PostOnCurrent([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}
