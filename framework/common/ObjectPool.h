// ObjectPool<TValue>: a FIFO of idle objects with pluggable create and destroy functions.
#pragma once

#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace TavoBasic::Common {

// Not thread-safe; callers that share a pool across threads lock around it.
template <class TValue>
class ObjectPool {
public:
    // The create function hands the new object to its callback, possibly later.
    using CreatObjectFun = std::function<void(std::function<void(TValue)> callback)>;
    using DestroyObjectFun = std::function<void(TValue value)>;

    ObjectPool() = default;
    ObjectPool(CreatObjectFun create, DestroyObjectFun destroy)
        : creatFun(std::move(create)), destroyFun(std::move(destroy)) {}

    void SetMaxLimit(int v) { maxLimit = v; }
    int MaxLimit() const { return maxLimit; }

    // An idle object, or a new one when the create function answers at once; none otherwise (a
    // create function that answers later gives its object to nobody: use GetAsync for that).
    std::optional<TValue> Get() {
        if (!pool.empty()) {
            TValue value = std::move(pool.front());
            pool.pop_front();
            return value;
        }
        return Create();
    }

    void GetAsync(std::function<void(std::optional<TValue>)> callback) {
        if (!pool.empty()) {
            TValue value = std::move(pool.front());
            pool.pop_front();
            callback(std::move(value));
            return;
        }
        CreateAsync(std::move(callback));
    }

    // Keeps the object while fewer than maxLimit are idle; otherwise destroys it (or drops it).
    void Add(TValue value) {
        if (static_cast<long long>(pool.size()) < maxLimit) {
            pool.push_back(std::move(value));
        } else if (destroyFun) {
            destroyFun(std::move(value));
        }
    }

    void Clear() {
        if (destroyFun)
            for (auto& value : pool) destroyFun(std::move(value));
        pool.clear();
    }

    size_t Count() const { return pool.size(); }

private:
    std::optional<TValue> Create() {
        if (!creatFun) return std::nullopt;
        // The callback may be kept and called after Get has returned: it owns its slot, and an
        // answer that comes once Get is over is dropped (Get already answered none).
        struct Slot {
            std::optional<TValue> value;
            bool open = true;
        };
        auto slot = std::make_shared<Slot>();
        creatFun([slot](TValue value) {
            if (slot->open) slot->value = std::move(value);
        });
        slot->open = false;
        return std::move(slot->value);
    }
    void CreateAsync(std::function<void(std::optional<TValue>)> callback) {
        if (!creatFun) {
            callback(std::nullopt);
            return;
        }
        creatFun([callback = std::move(callback)](TValue value) { callback(std::move(value)); });
    }

    int maxLimit = INT_MAX;
    std::deque<TValue> pool;
    CreatObjectFun creatFun;
    DestroyObjectFun destroyFun;
};

}  // namespace TavoBasic::Common
