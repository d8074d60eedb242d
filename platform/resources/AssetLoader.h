// The asset loader of the game: created once with a fixed root name, loads templates, clips and
// textures by path synchronously or asynchronously, and releases a handle when the scene object it
// is tied to is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/Asset.h"

namespace platform {

class GameObject;

// One load. `asset` is null when the path has no resource. Completion listeners run on the main
// thread: at once for a synchronous load or one already done, else when the load completes.
class AssetHandle {
public:
    const std::string& path() const { return m_Path; }
    const std::shared_ptr<Asset>& asset() const { return m_Asset; }
    template <class T>
    std::shared_ptr<T> As() const {
        return std::dynamic_pointer_cast<T>(m_Asset);
    }
    bool isDone() const { return m_Done; }
    bool released() const { return m_Released; }
    void OnCompleted(std::function<void(AssetHandle&)> listener);

private:
    friend class AssetLoader;
    std::string m_Path;
    std::shared_ptr<Asset> m_Asset;
    bool m_Done = false;
    bool m_Released = false;
    std::vector<std::function<void(AssetHandle&)>> m_Listeners;
};

class AssetLoader {
public:
    explicit AssetLoader(std::string rootName);
    ~AssetLoader();
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    const std::string& rootName() const { return m_RootName; }

    std::shared_ptr<AssetHandle> Load(std::string_view path);
    // Completes at the start of a later frame of the current engine (listeners run then).
    std::shared_ptr<AssetHandle> LoadAsync(std::string_view path);
    // Releases the handle when `object` is destroyed (at once when the object is absent).
    void ReleaseWith(const std::shared_ptr<AssetHandle>& handle, GameObject* object);
    void Unload(const std::shared_ptr<AssetHandle>& handle);
    // Handles loaded and not yet released.
    size_t LiveHandles() const;
    // Completes pending asynchronous loads now (the frame hook calls it).
    void CompletePending();
    const std::shared_ptr<bool>& AliveToken() const { return m_Alive; }

private:
    void Finish(AssetHandle& handle);

    std::string m_RootName;
    std::vector<std::shared_ptr<AssetHandle>> m_Live;
    std::vector<std::shared_ptr<AssetHandle>> m_Pending;
    int m_SystemId = 0;
    uint64_t m_EngineRun = 0;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);  // seen by AssetRelease components
};

}  // namespace platform
