// The thread pool, the manual-reset event and the stoppable thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/thread/ManualResetEvent.h"
#include "platform/thread/StoppableThread.h"
#include "platform/thread/ThreadPool.h"

using namespace std::chrono_literals;
using platform::ManualResetEvent;
using platform::StoppableThread;
using platform::ThreadPool;

// Checks the threading helpers: a pool that runs queued jobs on a fixed set of workers, an event
// that stays set until it is reset, and a thread whose sleeps a stop request can interrupt. Events
// serve as the handshakes between the test and its threads, so the order of steps does not depend
// on timing. Most waits have a ten-second limit, which turns a lost signal into a failure instead
// of a hang.
TEST(ThreadPool, RunsEveryJobOnItsWorkers) {
    ThreadPool pool(4);
    EXPECT_EQ(4u, pool.WorkerCount());
    std::atomic<int> sum{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;
    // Hold the first four jobs until all four are running, so every worker must take part.
    ManualResetEvent release;
    std::atomic<int> started{0};
    for (int i = 0; i < 4; ++i) {
        pool.Submit([&] {
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            // The atomic increment returns a different number to each job, so exactly one of them
            // sees 4 and opens the event for all.
            if (++started == 4) release.Set();
            EXPECT_TRUE(release.WaitFor(10s));
        });
    }
    // The sum of 1 to 1000 is 1000 * 1001 / 2 = 500500. The loop variable is captured by value
    // because the job may run after it has changed.
    for (int i = 1; i <= 1000; ++i) pool.Submit([&sum, i] { sum += i; });
    // The pool is declared before the locals its jobs refer to and is destroyed after them, so the
    // jobs must be finished here.
    pool.WaitIdle();
    EXPECT_EQ(500500, sum.load());
    EXPECT_EQ(4u, threads.size());
    EXPECT_EQ(0u, threads.count(std::this_thread::get_id()));
}

TEST(ThreadPool, ShutdownFinishesQueuedJobsThenRefuses) {
    std::atomic<int> done{0};
    ThreadPool pool(1);
    ManualResetEvent gate;
    // This job blocks the single worker, so the fifty jobs below are really queued when the test
    // goes on.
    pool.Submit([&] { gate.Wait(); });
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(pool.Submit([&] { ++done; }));
    // The gate must open before Shutdown, which waits for the queue; otherwise the worker would
    // stay blocked and Shutdown would not return.
    gate.Set();
    pool.Shutdown();
    EXPECT_EQ(50, done.load());
    EXPECT_FALSE(pool.Submit([&] { ++done; }));
    EXPECT_FALSE(pool.Submit(nullptr));
    pool.Shutdown();  // again: nothing happens
    EXPECT_EQ(50, done.load());
}

TEST(ThreadPool, AThrowingJobIsLoggedAndTheWorkerGoesOn) {
    platform::Log::SetConsole(false);
    std::atomic<int> errors{0};
    int hook = platform::Log::AddHook([&](const std::string& text, const std::string&, platform::LogLevel level) {
        if (level == platform::LogLevel::Error && text.find("boom") != std::string::npos) ++errors;
    });
    std::atomic<bool> ran{false};
    {
        // One worker has to survive both throws to reach the third job. Destroying the pool at the
        // end of the block drains the queue, so the results can be read afterwards.
        ThreadPool pool(1);
        pool.Submit([] { throw std::runtime_error("boom"); });
        // An int is not a std::exception, so it takes a catch-all to hold it. Its text lacks
        // "boom", hence the count of one.
        pool.Submit([] { throw 42; });
        pool.Submit([&] { ran = true; });
    }
    platform::Log::RemoveHook(hook);
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(1, errors.load());
}

TEST(ThreadPool, SharedIsOneInstance) {
    EXPECT_EQ(&ThreadPool::Shared(), &ThreadPool::Shared());
    EXPECT_GE(ThreadPool::Shared().WorkerCount(), 2u);
    ManualResetEvent done;
    ThreadPool::Shared().Submit([&] { done.Set(); });
    EXPECT_TRUE(done.WaitFor(10s));
}

TEST(ManualResetEvent, StaysSetUntilReset) {
    ManualResetEvent event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(1ms));
    event.Set();
    // A zero timeout is a plain poll of the state.
    EXPECT_TRUE(event.WaitFor(0ms));
    event.Wait();  // returns at once, again and again
    event.Wait();
    event.Reset();
    EXPECT_FALSE(event.WaitFor(1ms));
    ManualResetEvent initially(true);
    EXPECT_TRUE(initially.IsSet());
}

TEST(ManualResetEvent, SetReleasesEveryWaiter) {
    ManualResetEvent event;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (event.WaitFor(10s)) ++released;
        });
    }
    // Some threads may not be waiting yet. As the event stays set, latecomers pass too and no
    // start handshake is needed.
    event.Set();
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(4, released.load());
}

TEST(StoppableThread, StopCutsALongSleepShort) {
    std::atomic<int> loops{0};
    std::atomic<bool> sleptFully{false};
    ManualResetEvent running;
    auto start = std::chrono::steady_clock::now();
    {
        StoppableThread thread([&](StoppableThread& self) {
            while (!self.StopRequested()) {
                ++loops;
                running.Set();
                // Without the stop, this test would take a minute.
                if (self.SleepFor(60s)) sleptFully = true;
            }
        });
        // Stopping before the body has entered its loop would leave the loop count at 0 instead of
        // 1.
        ASSERT_TRUE(running.WaitFor(10s));
        EXPECT_TRUE(thread.Running());
        thread.Stop();
        EXPECT_TRUE(thread.StopRequested());
    }
    EXPECT_FALSE(sleptFully.load());
    EXPECT_EQ(1, loops.load());
    // Half the sleep time: loose enough for a slow machine, yet it proves that the 60 s sleep was
    // cut.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(StoppableThread, CanBeRestartedAndStopItself) {
    StoppableThread thread;
    EXPECT_FALSE(thread.Running());
    thread.Stop();  // nothing to stop
    std::atomic<int> runs{0};
    for (int i = 0; i < 3; ++i) {
        ManualResetEvent ended;
        // No outside Stop() comes between the rounds, so Start has to take over from a run that
        // stopped itself.
        thread.Start([&](StoppableThread& self) {
            ++runs;
            // Waiting for the thread to end from inside its own body would never return.
            self.Stop();  // from the body: only flags
            // A stop requested before the sleep begins also makes it return false.
            EXPECT_FALSE(self.SleepFor(10s));
            ended.Set();
        });
        ASSERT_TRUE(ended.WaitFor(10s));
    }
    thread.Stop();
    EXPECT_EQ(3, runs.load());
}
