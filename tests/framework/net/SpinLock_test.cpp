// The spin lock keeps its critical sections apart across threads (and under ThreadSanitizer).
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "framework/net/SpinLock.h"

using TavoBasic::Net::SpinLock;

TEST(SpinLock, ExcludesOtherThreads) {
    SpinLock lock;
    long counter = 0;  // guarded by `lock` only
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50000; ++i) {
                std::lock_guard guard(lock);
                ++counter;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 200000);
    EXPECT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    lock.unlock();
}
