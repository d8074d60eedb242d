// The spin locks keep their critical sections apart across threads (and under ThreadSanitizer); the recursive
// one lets its holder in again and no one else until the last unlock.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "framework/net/SpinLock.h"

using TavoBasic::Net::RecursiveSpinLock;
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

TEST(RecursiveSpinLock, LetsItsHolderInAgainAndExcludesOthersUntilTheLastUnlock) {
    RecursiveSpinLock lock;
    long counter = 0;  // guarded by `lock` only, taken twice over
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard outer(lock);
                std::lock_guard inner(lock);
                ++counter;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 80000);

    lock.lock();
    ASSERT_TRUE(lock.try_lock());
    lock.unlock();
    bool otherGotIn = true;
    std::thread([&] { otherGotIn = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGotIn);  // still held once
    lock.unlock();
    std::thread([&] {
        otherGotIn = lock.try_lock();
        if (otherGotIn) lock.unlock();
    }).join();
    EXPECT_TRUE(otherGotIn);
}
