// PoolManager<TKey,TValue>: one ObjectPool per key, made on demand with the manager's create and destroy.
#pragma once

#include <climits>
#include <functional>
#include <map>
#include <optional>

#include "framework/common/ObjectPool.h"

namespace TavoBasic::Common {

// Keeps idle objects apart by key, each key having its own ObjectPool in an ordered map. Get and
// GetAsync make the pool of an unknown key if there is a create function, Add makes it in either
// case, and the call then goes on to that pool. AddPool binds the key into the manager's two
// functions, so the pools call back into this object, which has to stay at the same address while
// it holds pools.
template <class TKey, class TValue>
class PoolManager {
public:
    using CreatObjectFun = std::function<void(const TKey& key, std::function<void(TValue)> callback)>;
    using DestroyObjectFun = std::function<void(const TKey& key, TValue value)>;

    PoolManager() = default;
    PoolManager(CreatObjectFun create, DestroyObjectFun destroy)
        : creatFun(std::move(create)), destroyFun(std::move(destroy)) {}

    // Applies to pools made afterwards; those already in the map keep their limit.
    void SetMaxLimit(int v) { maxLimit = v; }

    std::optional<TValue> Get(const TKey& key) {
        auto found = pools.find(key);
        if (found == pools.end()) {
            if (!creatFun) return std::nullopt;
            found = AddPool(key);
        }
        return found->second.Get();
    }

    void GetAsync(const TKey& key, std::function<void(std::optional<TValue>)> callback) {
        auto found = pools.find(key);
        if (found == pools.end()) {
            if (!creatFun) {
                callback(std::nullopt);
                return;
            }
            found = AddPool(key);
        }
        found->second.GetAsync(std::move(callback));
    }

    void Add(const TKey& key, TValue value) {
        auto found = pools.find(key);
        if (found == pools.end()) found = AddPool(key);
        found->second.Add(std::move(value));
    }

    void Clear(const TKey& key) {
        auto found = pools.find(key);
        if (found == pools.end()) return;
        found->second.Clear();
        pools.erase(found);
    }

    void ClearAll() {
        for (auto& [key, pool] : pools) pool.Clear();
        pools.clear();
    }

    bool HasPool(const TKey& key) const { return pools.count(key) != 0; }
    size_t PoolCount() const { return pools.size(); }

    typename std::map<TKey, ObjectPool<TValue>>::iterator AddPool(const TKey& key) {
        typename ObjectPool<TValue>::CreatObjectFun create;
        typename ObjectPool<TValue>::DestroyObjectFun destroy;
        // Without a creatFun the pool's create stays empty, so a drained pool that was made by Add
        // answers none instead of calling an empty function.
        if (creatFun) create = [this, key](std::function<void(TValue)> callback) { creatFun(key, std::move(callback)); };
        if (destroyFun) destroy = [this, key](TValue value) { destroyFun(key, std::move(value)); };
        ObjectPool<TValue> pool(std::move(create), std::move(destroy));
        pool.SetMaxLimit(maxLimit);
        // Replaces a pool already under the key, which is why the methods above look the key up
        // first.
        return pools.insert_or_assign(key, std::move(pool)).first;
    }

private:
    int maxLimit = INT_MAX;
    std::map<TKey, ObjectPool<TValue>> pools;
    CreatObjectFun creatFun;
    DestroyObjectFun destroyFun;
};

}  // namespace TavoBasic::Common
