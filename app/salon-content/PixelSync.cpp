// Pixel lists of the level files, recomputed from their masks.
#include "app/salon-content/PixelSync.h"

#include "app/salon-content/AtomicFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/config/Gamelevel.h"
#include "platform/files/Paths.h"
#include "platform/render/PngCodec.h"
#include "platform/resources/Resources.h"
#include "platform/serial/JsonRecord.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Compares the pixel list stored for each paint step in the level files with one computed from the
// step's mask texture, and rewrites the files that differ unless only checking. RunPixelsCommand
// calls SyncPixelLists, which points the resource system at the content root and hands the sorted
// files one by one to SyncFile. That function reads each text twice, as a typed Gamelevel to
// compare and as a JSON tree to edit. Counts and messages gather in one PixelSyncResult, so a bad
// file or step is recorded and the rest still run.
struct PaintField {
    const char* record;  // "tattooConfig"
    const char* mask;    // "Tattoo"
};

// On false *field stays unset, so the result must be tested first. A mode added here must also
// have a mask and a pixel list in LevelConfig, because SyncFile uses both pointers without a null
// test.
bool PaintFieldOf(EGameLevelMode mode, PaintField* field) {
    switch (mode) {
        case EGameLevelMode::Tattoo: *field = {"tattooConfig", "Tattoo"}; return true;
        case EGameLevelMode::Wrinkle: *field = {"wrinkleConfig", "Wrinkle"}; return true;
        case EGameLevelMode::EyeBag: *field = {"eyeBagConfig", "EyeBag"}; return true;
        default: return false;
    }
}

bool ReadText(const fs::path& file, std::string* text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

// The mask texture a level names, loaded as the game loads it; null with *why when it cannot be.
std::shared_ptr<platform::Texture2D> LoadMask(const std::string& path, std::string* why) {
    // Needed only for the message, so that a failed load names the file that was tried.
    const std::string file = platform::Resources::FilePath(path);
    auto texture = platform::Resources::Load<platform::Texture2D>(path);
    if (!texture) *why = "mask texture \"" + path + "\" cannot be read (looked for " + file + ")";
    return texture;
}

void SyncFile(const fs::path& file, bool check, PixelSyncResult& result) {
    const std::string name = file.filename().string();
    std::string text;
    if (!ReadText(file, &text)) {
        result.errors.push_back(file.string() + ": cannot be read");
        return;
    }
    Gamelevel level;
    std::string error;
    if (!Gamelevel::FromJsonText(text, level, &error)) {
        result.errors.push_back(file.string() + ": " + error);
        return;
    }
    ++result.levels;
    // Edits go into this tree rather than the typed level, so keys Gamelevel does not know
    // survive, and ordered_json keeps the keys in file order.
    Json tree = Json::parse(text, nullptr, false);  // valid: FromJsonText parsed it
    bool changed = false;
    // i indexes both level.Config and the tree's "Config" array, so both must hold the steps in
    // the same order.
    for (size_t i = 0; i < level.Config.size(); ++i) {
        const LevelConfig& step = level.Config[i];
        PaintField field;
        if (!PaintFieldOf(step.GameMode(), &field)) continue;
        ++result.paintSteps;
        const std::string where = "Config[" + std::to_string(i) + "]." + field.record;
        const TextureRef* mask = step.GetMaskTexture(step.GameMode());
        if (mask->empty()) {
            result.errors.push_back(file.string() + ": field '" + where + "." + field.mask +
                                    ".path': the paint step names no mask texture");
            continue;
        }
        std::string why;
        auto texture = LoadMask(mask->path, &why);
        if (!texture) {
            result.errors.push_back(file.string() + ": field '" + where + "." + field.mask + ".path': " + why);
            continue;
        }
        const PixelList computed(texture.get());
        const PixelList* stored = step.GetCheckCount(step.GameMode());
        if (*stored == computed) continue;
        ++result.differing;
        result.differences.push_back(name + ": " + where + ".Pixel (" + std::string(EnumName(step.GameModeString)) +
                                     ") differs from its mask " + mask->path + ": stored " +
                                     std::to_string(stored->list.size()) + " points (count " +
                                     std::to_string(stored->count) + "), the mask has " +
                                     std::to_string(computed.list.size()));
        if (!check) {
            tree["Config"][i][field.record]["Pixel"] = platform::ToJson(computed);
            changed = true;
        }
    }
    // A file whose lists all match is never rewritten and keeps its exact bytes and formatting.
    if (!changed) return;
    std::string writeError;
    if (!content_tool::AtomicFile::Write(file.string(), Gamelevel::CompactPoints(tree.dump(2)) + "\n", &writeError)) {
        result.errors.push_back(file.string() + ": cannot be written: " + writeError);
        return;
    }
    ++result.written;
}

}  // namespace

PixelSyncResult SyncPixelLists(const std::string& contentRoot, bool check) {
    PixelSyncResult result;
    if (!check) content_tool::AtomicFile::CleanTemporaries(contentRoot);
    platform::Resources::SetContentRoot(contentRoot);
    // The root is set, the cache emptied and the PNG loader registered before the first mask is
    // loaded, so that a mask cached under an earlier root is not compared with these levels.
    platform::Resources::ClearCache();
    platform::RegisterPngLoader();
    const fs::path folder = fs::path(contentRoot) / "Config" / "Level";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        result.errors.push_back(folder.string() + ": no level folder");
        return result;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the messages come out the same on
    // every run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) SyncFile(file, check, result);
    return result;
}

// With 2 of 10 paint steps differing and no errors, check mode returns 1, while a writing run
// returns 0 because the lists have been brought up to date.
int RunPixelsCommand(const std::string& contentRoot, bool check, std::ostream& out, std::ostream& err) {
    const PixelSyncResult result = SyncPixelLists(contentRoot, check);
    for (const std::string& e : result.errors) err << "salon-content: " << e << "\n";
    for (const std::string& d : result.differences) err << (check ? "salon-content: " : "salon-content: updated ") << d << "\n";
    out << "salon-content pixels: " << result.levels << " levels, " << result.paintSteps << " paint steps, "
        << result.differing << (check ? " differing" : " recomputed") << ", " << result.written << " files written\n";
    return result.ExitCode(check);
}
