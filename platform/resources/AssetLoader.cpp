// The asset loader: handles, asynchronous completion on a later frame, release with an object.
#include "platform/resources/AssetLoader.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/resources/Resources.h"

namespace platform {
namespace {

// Releases its handle when the object it sits on is destroyed.
class AssetRelease : public Component {
public:
    // Weak, so that this component does not keep the handle alive by itself.
    std::weak_ptr<AssetHandle> handle;
    AssetLoader* loader = nullptr;
    // Tells whether the loader still exists; the raw pointer above cannot, and a scene object may
    // outlive the loader.
    std::weak_ptr<bool> loaderAlive;
    void OnDestroy() override {
        if (auto h = handle.lock(); h && !loaderAlive.expired()) loader->Unload(h);
    }
};

}  // namespace

void AssetHandle::OnCompleted(std::function<void(AssetHandle&)> listener) {
    if (!listener) return;
    if (m_Done)
        listener(*this);
    else
        m_Listeners.push_back(std::move(listener));
}

AssetLoader::AssetLoader(std::string rootName) : m_RootName(std::move(rootName)) {}

AssetLoader::~AssetLoader() {
    *m_Alive = false;
    // A system id has meaning only in the engine run that issued it, so nothing is removed when
    // another run is current.
    if (m_SystemId && Engine::TryCurrent() && Engine::Current().runId() == m_EngineRun)
        Engine::Current().RemoveSystem(m_SystemId);
}

std::shared_ptr<AssetHandle> AssetLoader::Load(std::string_view path) {
    auto handle = std::make_shared<AssetHandle>();
    handle->m_Path = std::string(path);
    // Finished before the caller sees the handle, so a listener added afterwards runs immediately.
    Finish(*handle);
    m_Live.push_back(handle);
    return handle;
}

std::shared_ptr<AssetHandle> AssetLoader::LoadAsync(std::string_view path) {
    auto handle = std::make_shared<AssetHandle>();
    handle->m_Path = std::string(path);
    m_Live.push_back(handle);
    m_Pending.push_back(handle);
    Engine* engine = Engine::TryCurrent();
    // Registers the hook once per engine run. After a new run begins, the next call here registers
    // again; without an engine the handle waits until CompletePending is called directly.
    if (engine && engine->runId() != m_EngineRun) {
        m_EngineRun = engine->runId();
        m_SystemId = engine->AddSystem(SystemPhase::Input, [this] { CompletePending(); }, -100);
    }
    return handle;
}

void AssetLoader::Finish(AssetHandle& handle) {
    handle.m_Asset = Resources::LoadAsset(handle.m_Path);
    handle.m_Done = true;
    // The list is moved out and the handle marked done before any listener runs. A listener that
    // adds another one gets it called at once, and the list being walked does not change.
    auto listeners = std::move(handle.m_Listeners);
    handle.m_Listeners.clear();
    for (auto& listener : listeners) Engine::Guard("asset load listener", nullptr, [&] { listener(handle); });
}

void AssetLoader::CompletePending() {
    // Takes the batch first, so a load requested by a listener goes into the emptied list and
    // waits for the next call.
    auto pending = std::move(m_Pending);
    m_Pending.clear();
    // Unload leaves a waiting handle in this queue; skipping it here means its asset is not loaded
    // and its listeners do not run.
    for (auto& handle : pending)
        if (!handle->m_Released) Finish(*handle);
}

void AssetLoader::ReleaseWith(const std::shared_ptr<AssetHandle>& handle, GameObject* object) {
    if (!handle) return;
    if (!object || object->IsDestroying()) {
        Unload(handle);
        return;
    }
    auto* release = object->AddComponent<AssetRelease>();
    release->handle = handle;
    release->loader = this;
    release->loaderAlive = m_Alive;
}

void AssetLoader::Unload(const std::shared_ptr<AssetHandle>& handle) {
    if (!handle || handle->m_Released) return;
    handle->m_Released = true;
    // Drops only the handle's reference: an asset pointer the caller copied stays valid.
    handle->m_Asset.reset();
    m_Live.erase(std::remove(m_Live.begin(), m_Live.end(), handle), m_Live.end());
}

size_t AssetLoader::LiveHandles() const { return m_Live.size(); }

}  // namespace platform
