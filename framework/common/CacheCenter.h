// CacheCenter: loads a list of cache items one after another, keeps the finished ones by key,
// reports each item and the end of the list, and unloads them at once or one per frame.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/common/CacheBase.h"
#include "framework/common/Multicast.h"

namespace TavoBasic::Common {

// Main thread only; OnUpdate is called once per frame by the owner.
class CacheCenter {
public:
    // The whole list has loaded.
    Multicast<> OnDownOver;
    // One item has finished (loaded or failed).
    Multicast<CacheBase&> OnCacheDownOver;

    // While set, OnUpdate unloads one item per frame in reverse load order, then calls it once and
    // clears it.
    std::function<void()> OnClearOver;

    void AddReadyCache(std::shared_ptr<CacheBase> item);
    void StartDown();
    CacheBase* Get(const std::string& key) const;
    void OnUpdate();
    // Unloads every listed item that did not fail, forgets the list and calls `over`.
    void Clear(const std::function<void()>& over = {});

    bool HaveData() const { return haveData; }
    int ReadIndex() const { return readIndex; }
    size_t Count() const { return _readCache.size(); }

private:
    void GoNext();
    void UnloadStep();
    void Forget();

    std::map<std::string, std::shared_ptr<CacheBase>> _cacheDic;
    std::vector<std::shared_ptr<CacheBase>> _readCache;
    int readIndex = 0;
    std::shared_ptr<CacheBase> curcache;
    bool haveData = false;
    int dur = 0;
};

}  // namespace TavoBasic::Common
