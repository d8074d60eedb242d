// CacheBase and its kinds.
#include "framework/common/CacheBase.h"

namespace TavoBasic::Common {

namespace {
constexpr const char* kNoAsset = "no asset";
}

// Gives null both when the handle holds no object and when Type turns the object down, so callers
// report the two cases alike.
std::shared_ptr<platform::Asset> CacheBase::Accept(const platform::AssetHandle& handle) const {
    const std::shared_ptr<platform::Asset>& loaded = handle.asset();
    if (!loaded) return nullptr;
    if (Type && !Type(*loaded)) return nullptr;
    return loaded;
}

CacheAsset::CacheAsset(std::string key, std::string path, platform::AssetLoader* assetLoader, AssetType type)
    : Path(std::move(path)), loader(assetLoader) {
    Key = std::move(key);
    Type = std::move(type);
}

void CacheAsset::OnLoad() {
    Error.clear();
    asset.reset();
    if (!loader) {
        Error = kNoAsset;
        return;
    }
    // The handle is kept even if Accept refuses its object, so that OnUnload can still hand it
    // back to the loader.
    handle = loader->Load(Path);
    asset = Accept(*handle);
    if (!asset) Error = kNoAsset;
}

void CacheAsset::OnUnload() {
    if (loader && handle) loader->Unload(handle);
    // Dropping the handle makes a second OnUnload harmless: the loader is not asked to unload it
    // twice.
    handle.reset();
    asset.reset();
}

void CacheAssetAsync::OnLoad() {
    Error.clear();
    asset.reset();
    state = 1;
    if (!loader) {
        // Nothing to wait for: done at the first check, failed.
        state = 2;
        Error = kNoAsset;
        return;
    }
    handle = loader->LoadAsync(Path);
}

bool CacheAssetAsync::IsDone() {
    // The state test lets the handle's result be taken over only once per load; later checks just
    // return the stored state.
    if (state == 1 && handle && handle->isDone()) {
        state = 2;
        asset = Accept(*handle);
        if (!asset) Error = kNoAsset;
    }
    return state == 2;
}

void CacheAssetAsync::OnUnload() {
    CacheAsset::OnUnload();
    state = 0;
}

CacheWait::CacheWait(std::string key, int frames) : _frame(frames) { Key = std::move(key); }

// Counts calls, not time, so it must be polled once per frame. A _frame of 3 gives false, false,
// true; 0 or 1 is done at the first check.
bool CacheWait::IsDone() {
    ++curframe;
    return curframe >= _frame;
}

}  // namespace TavoBasic::Common
