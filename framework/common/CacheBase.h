// CacheBase and its kinds: one item of a CacheCenter's load list (an asset loaded now, an asset
// loaded in the background, or a pause of some frames).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/resources/Asset.h"
#include "platform/resources/AssetLoader.h"

namespace TavoBasic::Common {

class CacheBase {
public:
    // Which loaded objects count as the requested kind; empty means any object.
    using AssetType = std::function<bool(const platform::Asset&)>;
    template <class T>
    static AssetType TypeOf() {
        return [](const platform::Asset& asset) { return dynamic_cast<const T*>(&asset) != nullptr; };
    }

    virtual ~CacheBase() = default;

    std::string Error;  // empty when the item loaded, else the reason
    std::string Key;
    std::shared_ptr<platform::Asset> asset;
    AssetType Type;

    // Polled once per frame while the item is the one loading.
    virtual bool IsDone() { return true; }
    virtual void OnLoad() {}
    virtual void OnUnload() {}
    // Frames to wait after this item is unloaded gradually.
    virtual int UnloadWait() { return 0; }

    template <class T>
    std::shared_ptr<T> As() const {
        return std::dynamic_pointer_cast<T>(asset);
    }

protected:
    // The handle's object when it is of the requested kind, else null.
    std::shared_ptr<platform::Asset> Accept(const platform::AssetHandle& handle) const;
};

// Loads `Path` through the asset loader at once. The loader must outlive the item.
class CacheAsset : public CacheBase {
public:
    CacheAsset() = default;
    CacheAsset(std::string key, std::string path, platform::AssetLoader* loader, AssetType type = {});

    std::string Path;
    std::shared_ptr<platform::AssetHandle> handle;
    platform::AssetLoader* loader = nullptr;

    void OnLoad() override;
    void OnUnload() override;
};

// Loads `Path` in the background; done when the loader reports the load done.
class CacheAssetAsync : public CacheAsset {
public:
    using CacheAsset::CacheAsset;

    int state = 0;  // 1 loading, 2 done

    void OnLoad() override;
    bool IsDone() override;
    void OnUnload() override;
};

// A pause: done after `_frame` checks; gradual unloading waits `_frame` frames after it too.
class CacheWait : public CacheBase {
public:
    CacheWait() = default;
    CacheWait(std::string key, int frames);

    int _frame = 0;
    int curframe = 0;

    void OnLoad() override { curframe = 0; }
    bool IsDone() override;
    int UnloadWait() override { return _frame; }
};

}  // namespace TavoBasic::Common
