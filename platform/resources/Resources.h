// Resource lookup by path: templates registered by the content module, assets loaded from the
// content folder through loaders by file extension, and all configuration assets of a folder.
//
// Paths are the game's resource paths: "Assets/Resources/UI/UIHall.prefab", "Game/GameManager",
// "Config/Level". A leading "Assets/Resources/" is dropped and so is the extension when matching,
// so "Assets/Resources/UI/UIHall.prefab" and "UI/UIHall" name the same resource. Files live under
// the content root with the path kept as written (content/AudioClip/0.mp3, content/Config/Level/).
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/Asset.h"

namespace platform {

class Resources {
public:
    using FileLoader = std::function<std::shared_ptr<Asset>(const std::string& file, std::string* error)>;

    // The content root: set from --content, else $SALON_CONTENT, else "content" next to the
    // executable (or one folder up). Returns the folder found, empty when none exists.
    static std::string FindContentRoot(const std::string& overrideDir = "");
    static void SetContentRoot(std::string dir);
    static const std::string& ContentRoot();

    // Templates (code-built object trees) by path; registering again replaces.
    static void RegisterTemplate(std::string_view path, Template::Builder builder);
    static bool HasTemplate(std::string_view path);
    // An in-memory asset under a path (tests, generated content).
    static void RegisterAsset(std::string_view path, std::shared_ptr<Asset> asset);
    // How files with this extension (".png", ".mp3", ".json") become assets.
    static void AddFileLoader(std::string extension, FileLoader loader);

    // The asset at `path`: a registered template or asset, else a file of the content root read by
    // its extension's loader (cached). Null when there is none; a file that fails to load is
    // logged as a warning naming the file.
    static std::shared_ptr<Asset> LoadAsset(std::string_view path);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::dynamic_pointer_cast<T>(LoadAsset(path));
    }
    // Instantiates the template at `path`; null (and a warning) when there is no such template.
    static GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);

    // Every .json file of a content folder as a text asset, sorted by name (asset name = file name
    // without extension). An unreadable folder gives an empty list and a warning.
    static std::vector<std::shared_ptr<TextAsset>> LoadAllText(std::string_view folder);

    // The normalised key of a path, and the file it maps to under the content root.
    static std::string Key(std::string_view path);
    static std::string FilePath(std::string_view path);
    // Forgets cached file assets (not registrations).
    static void ClearCache();
    // Forgets everything: registrations, loaders and cache (tests).
    static void Reset();
};

}  // namespace platform
