// ConfigMgr: one configuration object per configuration class, loaded from the resource its
// CfgAttribute names (XML text, JSON text or a data asset), cached by class, initialised by the
// class's own Init().
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "framework/common/CfgAttribute.h"
#include "framework/common/XmlTool.h"
#include "platform/log/Log.h"
#include "platform/resources/AssetLoader.h"
#include "platform/serial/JsonRecord.h"

namespace TavoBasic::Common {

// Main thread only. A class whose Init() is not public befriends ConfigMgr.
class ConfigMgr {
public:
    using Loader = std::function<void(ConfigMgr&)>;

    static constexpr const char* TYPE_XML = ".xml";
    static constexpr const char* TYPE_JSON = ".json";
    static constexpr const char* TYPE_ASSET = ".asset";

    // One entry of the constructor's preload list.
    template <class T>
    static Loader Preload() {
        return [](ConfigMgr& mgr) { mgr.LoadCfg<T>(); };
    }

    // `assets` must outlive the manager. Loads every class of `preloads`, then releases all the
    // handles it held at once.
    explicit ConfigMgr(platform::AssetLoader* assets, const std::vector<Loader>& preloads = {});
    ~ConfigMgr();
    ConfigMgr(const ConfigMgr&) = delete;
    ConfigMgr& operator=(const ConfigMgr&) = delete;

    // The cached configuration (loaded first when missing or when `reload`); null when the class
    // has no CfgAttribute.
    template <class T>
    std::shared_ptr<T> Get(bool reload = false) {
        auto key = std::type_index(typeid(T));
        auto found = cfgDic.find(key);
        if (found == cfgDic.end() || reload) {
            LoadCfg<T>();
            found = cfgDic.find(key);
        }
        return found == cfgDic.end() ? nullptr : std::static_pointer_cast<T>(found->second);
    }
    // By class at run time: only classes that were loaded through Get<T> or a preload before.
    std::shared_ptr<void> Get(std::type_index type, bool reload = false);

    template <class T>
    void Remove() {
        Remove(std::type_index(typeid(T)));
    }
    void Remove(std::type_index type) { cfgDic.erase(type); }

    template <class T>
    void LoadCfg() {
        auto key = std::type_index(typeid(T));
        m_Loaders[key] = Preload<T>();
        if constexpr (HasCfgAttribute<T>) {
            cfgDic[key] = LoadRes<T>(T::kCfgAttribute.path);
        } else {
            platform::Log::Error(XmlTool::ClassName(typeid(T)) + " no CfgAttribute");
        }
    }

    template <class T>
    std::shared_ptr<T> LoadRes(std::string_view path) {
        auto made = std::make_shared<T>();
        if (EndsWith(path, TYPE_XML) || EndsWith(path, TYPE_JSON)) {
            if constexpr (platform::HasFields<T>) {
                ReadText(path, *made);
            } else {
                platform::Log::Error("ConfigMgr: " + XmlTool::ClassName(typeid(T)) + " declares no fields to read " +
                                     std::string(path) + " into");
            }
        } else if (EndsWith(path, TYPE_ASSET)) {
            LoadAssetCopy(path, *made);
        }
        if constexpr (requires(T& t) { t.Init(); }) made->Init();
        if (__openrelease) ClearCacheRes();
        return made;
    }

    // Releases every handle still held.
    void ClearCacheRes();
    size_t HeldHandles() const { return resQeuue.size(); }

private:
    static bool EndsWith(std::string_view text, std::string_view end) {
        return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
    }
    // The text of the resource at `path` (its handle held); none, logged, when it has none.
    std::shared_ptr<std::string> LoadText(std::string_view path);
    std::shared_ptr<platform::Asset> LoadHeld(std::string_view path);

    template <class T>
    void ReadText(std::string_view path, T& into) {
        std::shared_ptr<std::string> text = LoadText(path);
        if (!text) return;
        if (EndsWith(path, TYPE_XML)) {
            if (auto read = XmlTool::LoadFromXml<T>(*text)) into = std::move(*read);
            return;
        }
        std::string error;
        if (!platform::FromJsonString(*text, into, &error, platform::MissingField::KeepValue))
            platform::Log::Error("ConfigMgr: cannot read " + std::string(path) + ": " + error);
    }

    // A data asset is copied so that the cached configuration can change without touching it: an
    // asset of the class itself, or a text asset holding the class's JSON.
    template <class T>
    void LoadAssetCopy(std::string_view path, T& into) {
        std::shared_ptr<platform::Asset> asset = LoadHeld(path);
        if (!asset) return;
        if constexpr (std::is_base_of_v<platform::Asset, T> && std::is_copy_assignable_v<T>) {
            if (auto typed = std::dynamic_pointer_cast<T>(asset)) {
                into = *typed;
                return;
            }
        }
        if constexpr (platform::HasFields<T>) {
            if (auto text = std::dynamic_pointer_cast<platform::TextAsset>(asset)) {
                std::string error;
                if (!platform::FromJsonString(text->text, into, &error, platform::MissingField::KeepValue))
                    platform::Log::Error("ConfigMgr: cannot read " + std::string(path) + ": " + error);
                return;
            }
        }
        platform::Log::Error("ConfigMgr: " + std::string(path) + " is not a " + XmlTool::ClassName(typeid(T)));
    }

    platform::AssetLoader* m_assets;
    std::map<std::type_index, std::shared_ptr<void>> cfgDic;
    std::map<std::type_index, Loader> m_Loaders;
    std::deque<std::shared_ptr<platform::AssetHandle>> resQeuue;
    bool __openrelease = true;
};

}  // namespace TavoBasic::Common
