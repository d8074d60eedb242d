// Resource registry, content root discovery and file loading by extension.
#include "platform/resources/Resources.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Keeps one process-wide table of assets and answers path lookups from it before going to disk. A
// lookup reduces the path to a key without prefix or extension, then tries the registrations, the
// cache and finally files under the root, whose extension picks the loader. Registrations
// therefore hide files with the same key. The root has to be set before any file can be found,
// while registrations work without it.
struct Registry {
    std::string root;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> registered;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
    // Keyed by extension with its leading dot, because lookups use what fs::path::extension()
    // returns.
    std::map<std::string, Resources::FileLoader, std::less<>> loaders;
};

// The registry is built on the first call, so code that registers during static initialisation
// already finds it constructed.
Registry& Reg() {
    static Registry registry;
    return registry;
}

constexpr std::string_view kResourcesPrefix = "Assets/Resources/";

// Leading slashes go first so that "/Assets/Resources/Config/Level" still matches the prefix and
// gives "Config/Level". The result points into the caller's characters, so it must not outlive
// them.
std::string_view StripPrefix(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.substr(0, kResourcesPrefix.size()) == kResourcesPrefix) path.remove_prefix(kResourcesPrefix.size());
    return path;
}

std::string ExecutableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::shared_ptr<Asset> ReadTextFile(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + file;
        return nullptr;
    }
    // An empty file still yields an asset with empty text; only a failed open counts as an error.
    std::ostringstream text;
    text << in.rdbuf();
    auto asset = std::make_shared<TextAsset>();
    asset->text = text.str();
    asset->file = file;
    return asset;
}

}  // namespace

GameObject* Template::Instantiate(Transform* parent) const {
    if (!m_Builder) return nullptr;
    // The scope lives until return, so attaching to the parent also happens inside it.
    Engine::InstantiateScope scope;  // Awake runs once the whole tree exists, as authored
    GameObject* object = m_Builder();
    if (object && parent) object->transform().SetParent(parent, true);
    return object;
}

std::string Resources::FindContentRoot(const std::string& overrideDir) {
    auto usable = [](const fs::path& p) {
        std::error_code ec;
        return !p.empty() && fs::is_directory(p, ec);
    };
    // The first source that is given decides: an override that is not a directory returns empty
    // and does not fall through to the environment or the executable's folder.
    if (!overrideDir.empty()) return usable(overrideDir) ? fs::absolute(overrideDir).string() : std::string();
    // A variable set to an empty value counts as unset.
    if (const char* env = std::getenv("SALON_CONTENT"); env && *env)
        return usable(env) ? fs::absolute(env).string() : std::string();
    const fs::path exeDir = ExecutableDir();
    // For an executable in /opt/app/bin this tries /opt/app/bin/content, then /opt/app/content.
    // The directory check must come first, as canonical throws on a path that does not exist.
    for (const fs::path& candidate : {exeDir / "content", exeDir.parent_path() / "content"})
        if (usable(candidate)) return fs::canonical(candidate).string();
    return {};
}

void Resources::SetContentRoot(std::string dir) {
    Reg().root = std::move(dir);
    // Cache keys are relative to the root, so entries from the old root would otherwise answer for
    // files of the new one.
    Reg().cache.clear();
}

const std::string& Resources::ContentRoot() { return Reg().root; }

std::string Resources::Key(std::string_view path) {
    std::string_view p = StripPrefix(path);
    const size_t slash = p.rfind('/');
    const size_t dot = p.rfind('.');
    // The dot counts only after the last slash. "UI/UIHall.prefab" has its slash at 2 and its dot
    // at 9 and becomes "UI/UIHall"; "v1.2/Level" has its dot before the slash and stays whole.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) p = p.substr(0, dot);
    return std::string(p);
}

// Keeps the extension, unlike Key, and does not check that the file exists.
std::string Resources::FilePath(std::string_view path) {
    return (fs::path(Reg().root) / std::string(StripPrefix(path))).string();
}

void Resources::RegisterTemplate(std::string_view path, Template::Builder builder) {
    auto asset = std::make_shared<Template>(std::move(builder));
    const std::string key = Key(path);
    // The name is the key's last segment: "UI/UIHall" gives "UIHall", and a key without a slash is
    // used whole.
    asset->name = key.substr(key.rfind('/') == std::string::npos ? 0 : key.rfind('/') + 1);
    Reg().registered[key] = std::move(asset);
}

bool Resources::HasTemplate(std::string_view path) {
    auto it = Reg().registered.find(Key(path));
    // The cast makes this false for a path that holds some other kind of asset.
    return it != Reg().registered.end() && dynamic_cast<Template*>(it->second.get());
}

void Resources::RegisterAsset(std::string_view path, std::shared_ptr<Asset> asset) {
    Reg().registered[Key(path)] = std::move(asset);
}

// Replaces an earlier loader for the extension; assets already cached stay as they were loaded.
void Resources::AddFileLoader(std::string extension, FileLoader loader) {
    Reg().loaders[std::move(extension)] = std::move(loader);
}

std::shared_ptr<Asset> Resources::LoadAsset(std::string_view path) {
    Registry& reg = Reg();
    const std::string key = Key(path);
    if (auto it = reg.registered.find(key); it != reg.registered.end()) return it->second;
    if (auto it = reg.cache.find(key); it != reg.cache.end()) return it->second;
    if (reg.root.empty()) return nullptr;

    // The file as written, else the key with each known extension.
    std::vector<std::string> candidates;
    std::string written(StripPrefix(path));
    if (fs::path(written).has_extension()) candidates.push_back(written);
    // The map is sorted, so extensions are tried in text order: with ".png" and ".mp3" loaders,
    // "Game/Hit" tries Hit.mp3 before Hit.png.
    for (const auto& [ext, loader] : reg.loaders) candidates.push_back(key + ext);
    for (const std::string& rel : candidates) {
        const fs::path file = fs::path(reg.root) / rel;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        const std::string ext = file.extension().string();
        auto it = reg.loaders.find(ext);
        std::string error;
        // A file whose extension has no loader is read as plain text.
        std::shared_ptr<Asset> asset =
            it != reg.loaders.end() ? it->second(file.string(), &error) : ReadTextFile(file.string(), &error);
        // A file that exists but fails to load ends the search, and later candidates are not
        // tried. Neither failures nor misses are cached, so the next call looks at the disk again.
        if (!asset) {
            Log::Warning("cannot load " + file.string() + ": " + error);
            return nullptr;
        }
        asset->name = file.stem().string();
        reg.cache[key] = asset;
        return asset;
    }
    return nullptr;
}

GameObject* Resources::Instantiate(std::string_view path, Transform* parent) {
    // Load casts to Template, so an asset of another type at this path also ends in the warning.
    auto tmpl = Load<Template>(path);
    if (!tmpl) {
        Log::Warning("no template at \"" + std::string(path) + "\"");
        return nullptr;
    }
    return tmpl->Instantiate(parent);
}

// Goes past the loaders and the cache, so each call reads the files again. Subfolders are not
// entered.
std::vector<std::shared_ptr<TextAsset>> Resources::LoadAllText(std::string_view folder) {
    std::vector<std::shared_ptr<TextAsset>> out;
    const fs::path dir = fs::path(Reg().root) / std::string(StripPrefix(folder));
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        Log::Warning("content folder " + dir.string() + " cannot be read");
        return out;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration has no defined order. Sorting compares paths as text, so "10.json" comes
    // before "2.json".
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string error;
        // The static cast holds because ReadTextFile creates nothing but TextAsset; a null result
        // stays null for the check below.
        auto asset = std::static_pointer_cast<TextAsset>(ReadTextFile(file.string(), &error));
        if (!asset) {
            Log::Warning("cannot read " + file.string() + ": " + error);
            continue;
        }
        asset->name = file.stem().string();
        out.push_back(std::move(asset));
    }
    return out;
}

void Resources::ClearCache() { Reg().cache.clear(); }

// The content root stays set. With no loaders left, LoadAsset finds only files named with their
// extension and reads them as text.
void Resources::Reset() {
    Registry& reg = Reg();
    reg.registered.clear();
    reg.cache.clear();
    reg.loaders.clear();
}

}  // namespace platform
