// CacheCenter: sequential loading and unloading of cache items.
#include "framework/common/CacheCenter.h"

#include "logging/XDebug.h"

namespace TavoBasic::Common {

namespace {
constexpr uint32_t kSys = 0x40000;
}

void CacheCenter::AddReadyCache(std::shared_ptr<CacheBase> item) {
    if (item) _readCache.push_back(std::move(item));
}

void CacheCenter::StartDown() {
    if (haveData) {
        XDebug::Log("CacheCenter Have Data", kSys);
        return;
    }
    haveData = true;
    GoNext();
}

CacheBase* CacheCenter::Get(const std::string& key) const {
    auto found = _cacheDic.find(key);
    return found == _cacheDic.end() ? nullptr : found->second.get();
}

void CacheCenter::GoNext() {
    if (readIndex >= static_cast<int>(_readCache.size())) {
        curcache.reset();
        OnDownOver();
        return;
    }
    curcache = _readCache[readIndex];
    ++readIndex;
    curcache->OnLoad();
}

void CacheCenter::OnUpdate() {
    if (OnClearOver) {
        UnloadStep();
        return;
    }
    if (!curcache || !curcache->IsDone()) return;
    std::shared_ptr<CacheBase> done = curcache;
    if (_cacheDic.count(done->Key)) XDebug::LogError("CacheCenter Have Data:" + done->Key, kSys);
    if (!done->Error.empty()) XDebug::LogError(done->Error + ":" + done->Key, kSys);
    _cacheDic[done->Key] = done;
    OnCacheDownOver(*done);
    // A listener may have cleared the center; then there is no list left to go on with.
    if (curcache == done) GoNext();
}

void CacheCenter::UnloadStep() {
    // No item is loading while the list is being taken apart.
    curcache.reset();
    ++dur;
    if (dur < 1) return;
    if (readIndex > 0) {
        --readIndex;
        CacheBase& item = *_readCache[readIndex];
        item.OnUnload();
        // dur is 1 here: back to 0 for the usual one frame, and a pause's frames below that.
        dur -= 1 + item.UnloadWait();
        return;
    }
    Forget();
    auto over = std::move(OnClearOver);
    OnClearOver = nullptr;
    if (over) over();
}

void CacheCenter::Clear(const std::function<void()>& over) {
    for (const auto& item : _readCache)
        if (item->Error.empty()) item->OnUnload();
    Forget();
    if (over) over();
}

void CacheCenter::Forget() {
    _readCache.clear();
    _cacheDic.clear();
    readIndex = 0;
    haveData = false;
    curcache.reset();
    dur = 0;
}

}  // namespace TavoBasic::Common
