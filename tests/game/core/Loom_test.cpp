// Loom: the hand-back queue's order and frame, and the cap of eight running jobs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game/core/Loom.h"
#include "platform/core/Engine.h"

namespace {

// Exercises the main-thread action queue and the background job limit against a real engine,
// stepping frames by hand so that each check falls between known frames. The fixture gives every
// test its own engine, while the queue itself outlasts an engine, so actions left over in one run
// can be executed in a later one. Tests that need the queue drained call Current first, because
// that call creates the instance that drains it.
class LoomTest : public ::testing::Test {
protected:
    platform::Engine engine;
};

TEST_F(LoomTest, ActionsRunOnTheMainThreadInQueueOrderAndLateOnesNextFrame) {
    ASSERT_NE(Loom::Current(), nullptr);
    std::vector<int> order;
    Loom::QueueOnMainThread([&] {
        order.push_back(1);
        // Queued while the first Step is already draining, so it must wait for the second Step;
        // otherwise the first check would see 1, 2, 3.
        Loom::QueueOnMainThread([&] { order.push_back(3); });
    });
    Loom::QueueOnMainThread([&] { order.push_back(2); });
    engine.Step();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    engine.Step();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(LoomTest, AThrowingActionEndsOnlyItself) {
    Loom::Current();
    std::vector<int> order;
    Loom::QueueOnMainThread([&] { order.push_back(1); });
    Loom::QueueOnMainThread([] { throw std::runtime_error("boom"); });
    Loom::QueueOnMainThread([&] { order.push_back(3); });
    // Passing a delay, even zero, covers throwing among the timed items as well as the immediate
    // ones.
    Loom::QueueOnMainThread([] { throw std::runtime_error("late boom"); }, 0.0f);
    Loom::QueueOnMainThread([&] { order.push_back(4); }, 0.0f);
    engine.Step();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
}

TEST_F(LoomTest, DelayedItemsWaitForGameTime) {
    Loom::Current();
    // Frames of 0.1 s put the clock at 0.2 s after two and 0.3 s after three, either side of the
    // 0.25 s delay.
    engine.SetTargetFrameRate(10);
    bool ran = false;
    Loom::QueueOnMainThread([&] { ran = true; }, 0.25f);
    engine.RunFrames(2);
    EXPECT_FALSE(ran);
    engine.RunFrames(1);
    EXPECT_TRUE(ran);
}

TEST_F(LoomTest, ActionsQueuedWithoutAnInstanceWaitForTheNextOne) {
    std::vector<std::string> ran;
    // Before the first Current: there is no instance yet.
    Loom::QueueOnMainThread([&] { ran.push_back("before"); });
    Loom::QueueOnMainThread([&] { ran.push_back("before, delayed"); }, 0.05f);
    engine.Step();
    EXPECT_TRUE(ran.empty()) << "nobody drains the queue yet";
    ASSERT_NE(Loom::Current(), nullptr);
    engine.RunFrames(10);
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "before, delayed"}));

    // After the instance was disabled: it is not made again in this run.
    Loom::Current()->gameObject().SetActive(false);
    EXPECT_EQ(Loom::Current(), nullptr);
    std::thread worker([&] { Loom::QueueOnMainThread([&] { ran.push_back("after"); }); });
    // Joining guarantees the action is in the queue before the frames run, so the unchanged size
    // means it was held, not late.
    worker.join();
    engine.RunFrames(2);
    EXPECT_EQ(ran.size(), 2u);

    platform::Engine nextRun;
    ASSERT_NE(Loom::Current(), nullptr);
    nextRun.Step();
    EXPECT_EQ(ran.back(), "after") << "kept for the next instance";
}

TEST_F(LoomTest, NinthJobWaitsForAFreeSlotAndResultsComeBack) {
    Loom::Current();
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> started{0};
    for (int i = 0; i < Loom::maxThreads; ++i)
        Loom::RunAsync([&] {
            ++started;
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return release; });
        });
    std::atomic<bool> ninthQueued{false};
    std::atomic<bool> ninthRan{false};
    // RunAsync blocks its caller when all slots are taken, so calling it on the test's thread
    // would deadlock: that thread also sets release.
    std::thread starter([&] {
        Loom::RunAsync([&] {
            ninthRan = true;
            Loom::QueueOnMainThread([] {});
        });
        ninthQueued = true;
    });
    // Bounded wait for the eight to be running; the ninth call must still be blocked then.
    for (int i = 0; i < 2000 && started.load() < Loom::maxThreads; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(started.load(), Loom::maxThreads);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ninthQueued.load());
    {
        // Changing the flag under the mutex keeps a job from missing the wake-up between testing
        // it and going to sleep.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    starter.join();
    // Waiting for zero running jobs also keeps the locals they capture by reference alive until
    // they finish.
    for (int i = 0; i < 2000 && !(ninthRan.load() && Loom::numThreads.load() == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ninthRan.load());
    EXPECT_EQ(Loom::numThreads.load(), 0);
}

TEST_F(LoomTest, AFailingJobGivesItsSlotBack) {
    Loom::RunAsync([] { throw std::runtime_error("job failed"); });
    for (int i = 0; i < 2000 && Loom::numThreads.load() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Loom::numThreads.load(), 0);
}

}  // namespace
