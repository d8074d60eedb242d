// ConfigMgr: resource handles and the run-time lookup by class.
#include "framework/common/ConfigMgr.h"

namespace TavoBasic::Common {

ConfigMgr::ConfigMgr(platform::AssetLoader* assets, const std::vector<Loader>& preloads) : m_assets(assets) {
    // While this is off, LoadRes leaves its handles in the queue, so resources stay held across
    // the whole preload list until the single release below.
    __openrelease = false;
    for (const Loader& load : preloads)
        if (load) load(*this);
    ClearCacheRes();
    __openrelease = true;
}

// Calls into the loader for handles still queued, which is why the loader has to outlive the
// manager.
ConfigMgr::~ConfigMgr() { ClearCacheRes(); }

// A type_index cannot name T, so loading goes through the function LoadCfg<T> stored earlier.
// Without one, a reload returns the cached object unchanged, or null.
std::shared_ptr<void> ConfigMgr::Get(std::type_index type, bool reload) {
    auto found = cfgDic.find(type);
    if (found == cfgDic.end() || reload) {
        auto loader = m_Loaders.find(type);
        if (loader == m_Loaders.end()) return found == cfgDic.end() ? nullptr : found->second;
        // Copied because the call runs LoadCfg, which assigns this same m_Loaders entry and would
        // replace the function while it is running.
        Loader load = loader->second;
        load(*this);
        found = cfgDic.find(type);
    }
    return found == cfgDic.end() ? nullptr : found->second;
}

void ConfigMgr::ClearCacheRes() {
    while (!resQeuue.empty()) {
        std::shared_ptr<platform::AssetHandle> handle = std::move(resQeuue.front());
        resQeuue.pop_front();
        if (m_assets) m_assets->Unload(handle);
    }
}

std::shared_ptr<platform::Asset> ConfigMgr::LoadHeld(std::string_view path) {
    if (!m_assets) {
        platform::Log::Error("ConfigMgr: no asset loader for " + std::string(path));
        return nullptr;
    }
    std::shared_ptr<platform::AssetHandle> handle = m_assets->Load(path);
    // Queued before the asset is checked, so the handle of a failed load gets released as well.
    resQeuue.push_back(handle);
    if (!handle->asset()) {
        platform::Log::Error("ConfigMgr: no resource at " + std::string(path));
        return nullptr;
    }
    return handle->asset();
}

std::shared_ptr<std::string> ConfigMgr::LoadText(std::string_view path) {
    std::shared_ptr<platform::Asset> asset = LoadHeld(path);
    if (!asset) return nullptr;
    auto text = std::dynamic_pointer_cast<platform::TextAsset>(asset);
    if (!text) {
        platform::Log::Error("ConfigMgr: " + std::string(path) + " is not text");
        return nullptr;
    }
    // The text is copied, so it stays valid once the handle is released.
    return std::make_shared<std::string>(text->text);
}

}  // namespace TavoBasic::Common
