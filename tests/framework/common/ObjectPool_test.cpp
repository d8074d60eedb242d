// Object pools and keyed pool sets.
#include <gtest/gtest.h>

#include <functional>

#include "framework/common/ObjectPool.h"
#include "framework/common/PoolManager.h"

using TavoBasic::Common::ObjectPool;
using TavoBasic::Common::PoolManager;

TEST(ObjectPool, KeepsUpToTheLimitAndDestroysTheRest) {
    std::vector<int> destroyed;
    ObjectPool<int> pool(nullptr, [&](int v) { destroyed.push_back(v); });
    pool.SetMaxLimit(2);
    pool.Add(1);
    pool.Add(2);
    pool.Add(3);
    EXPECT_EQ(pool.Count(), 2u);
    EXPECT_EQ(destroyed, std::vector<int>{3});
    EXPECT_EQ(pool.Get(), 1);  // first in, first out
    pool.Clear();
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2}));
    EXPECT_EQ(pool.Count(), 0u);
}

TEST(ObjectPool, GetCreatesWhenEmpty) {
    int made = 0;
    ObjectPool<int> immediate([&](std::function<void(int)> cb) { cb(100 + made++); }, nullptr);
    EXPECT_EQ(immediate.Get(), 100);
    ObjectPool<int> none;
    EXPECT_FALSE(none.Get().has_value());
    // A create function that answers later: Get returns none, GetAsync receives the object when it comes.
    std::function<void(int)> later;
    ObjectPool<int> deferred([&](std::function<void(int)> cb) { later = cb; }, nullptr);
    EXPECT_FALSE(deferred.Get().has_value());
    std::optional<int> got;
    deferred.GetAsync([&](std::optional<int> v) { got = v; });
    later(7);
    EXPECT_EQ(got, 7);
    std::optional<int> fromNone = 5;
    none.GetAsync([&](std::optional<int> v) { fromNone = v; });
    EXPECT_FALSE(fromNone.has_value());
    // Beyond the limit without a destroy function the object is simply dropped.
    none.SetMaxLimit(0);
    none.Add(1);
    EXPECT_EQ(none.Count(), 0u);
}

TEST(PoolManager, PoolsPerKeyMadeOnDemand) {
    PoolManager<std::string, int> without;
    EXPECT_FALSE(without.Get("a").has_value());
    EXPECT_FALSE(without.HasPool("a"));
    without.Add("a", 3);
    EXPECT_TRUE(without.HasPool("a"));
    EXPECT_EQ(without.Get("a"), 3);

    std::vector<std::string> destroyed;
    PoolManager<std::string, int> manager([](const std::string& key, std::function<void(int)> cb) { cb(static_cast<int>(key.size())); },
                                          [&](const std::string& key, int) { destroyed.push_back(key); });
    manager.SetMaxLimit(1);
    EXPECT_EQ(manager.Get("abc"), 3);
    manager.Add("abc", 9);
    manager.Add("abc", 10);  // over the limit
    EXPECT_EQ(destroyed, std::vector<std::string>{"abc"});
    manager.Clear("abc");
    EXPECT_FALSE(manager.HasPool("abc"));
    EXPECT_EQ(destroyed.size(), 2u);
    manager.Add("x", 1);
    manager.Add("y", 2);
    manager.ClearAll();
    EXPECT_EQ(manager.PoolCount(), 0u);
}
