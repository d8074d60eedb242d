// Object pools and keyed pool sets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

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

// A create function that keeps its callback and answers after Get has returned: Get answered none,
// and the late object goes to nobody (it is released, nothing of the finished call is written).
TEST(ObjectPool, LateAnswerToGetIsDroppedAndReleased) {
    using Value = std::shared_ptr<int>;
    struct Case {
        const char* what;
        std::function<std::optional<Value>(std::function<void(std::function<void(Value)>)>)> get;
    } cases[] = {
        {"ObjectPool",
         [](auto create) {
             ObjectPool<Value> pool(std::move(create), nullptr);
             return pool.Get();
         }},
        {"PoolManager",
         [](auto create) {
             PoolManager<int, Value> manager([create](const int&, std::function<void(Value)> cb) { create(std::move(cb)); },
                                             nullptr);
             return manager.Get(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::function<void(Value)> later;
        EXPECT_FALSE(c.get([&](std::function<void(Value)> cb) { later = std::move(cb); }).has_value());
        // Reuse the stack that Get ran on before the late answer comes.
        volatile char scribble[512];
        for (auto& b : scribble) b = static_cast<char>(0xA5);
        auto made = std::make_shared<int>(7);
        std::weak_ptr<int> watch = made;
        ASSERT_TRUE(later);
        later(std::move(made));
        EXPECT_TRUE(watch.expired()) << "the late object was kept somewhere";
        later = nullptr;
    }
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
