// Level files and the level index.
#include "game/config/Gamelevel.h"

#include <regex>

#include <nlohmann/json.hpp>

#include "game/core/Util.h"
#include "platform/resources/Resources.h"
#include "platform/serial/JsonRecord.h"

using Json = nlohmann::ordered_json;

namespace {

// Turns the level files under "Config/Level" into a map from level number to level, and writes
// levels back as text. LevelDic drives the reading: on first use Build takes each asset's number
// from its name and passes its text to FromJsonText, which goes through the steps with ReadStep
// and their settings records with ReadPart. Error texts gain their field path on the way back up.
// The result sits in one index shared by the static look-ups, which call LevelDic before they
// touch it. ToJsonText writes the same layout that FromJsonText reads.
struct LevelIndex {
    Gamelevel::Dictionary levels;
    // Level files that exist but cannot be read, by number: the report shown when their turn comes.
    std::map<int32_t, std::string> broken;
    // Kept apart from `levels` because an empty map can also be the valid result of a build, which
    // must not be repeated on each use.
    bool built = false;
};
LevelIndex& Index() {
    static LevelIndex index;
    return index;
}

// These names must match the keys ReadStep passes to ReadPart, since comparing the two decides
// which record is required. The empty default equals none of them, so such a mode requires no
// record.
const char* RecordKey(EGameLevelMode mode) {
    switch (mode) {
        case EGameLevelMode::Injection: return "injectionConfig";
        case EGameLevelMode::Tattoo: return "tattooConfig";
        case EGameLevelMode::Wrinkle: return "wrinkleConfig";
        case EGameLevelMode::EyeBag: return "eyeBagConfig";
        case EGameLevelMode::ShaveArmpits: return "shaveArmpitsConfig";
        default: return "";
    }
}

// Reads member `key` of `object` into `record`; a member that is absent is an error only when
// `required`. Errors carry the member's full path.
template <class T>
bool ReadPart(const Json& object, const std::string& path, const char* key, T& record, bool required,
              std::string* error) {
    const std::string memberPath = path.empty() ? std::string(key) : path + "." + key;
    auto it = object.find(key);
    if (it == object.end()) {
        // `record` keeps the values it came with, here the defaults of a fresh LevelConfig.
        if (!required) return true;
        if (error) *error = "field '" + memberPath + "': missing";
        return false;
    }
    std::string inner;
    // Fields missing inside a present record are errors, even when the record itself is optional.
    if (platform::FromJson(*it, record, &inner, platform::MissingField::Fail)) return true;
    if (error) {
        // JsonRecord names the field relative to the record: "field 'x': ..." or "field '(root)': ...".
        const std::string prefix = "field '";
        // Splices the member's path into the inner message. For "Config[1].tattooConfig", "field
        // 'meetCondition': ..." becomes "field 'Config[1].tattooConfig.meetCondition': ...". With
        // "(root)" only those six characters are dropped, so the closing quote stays and the
        // message reads "field 'Config[1].tattooConfig': ...".
        std::string rest = inner.rfind(prefix, 0) == 0 ? inner.substr(prefix.size()) : inner;
        if (rest.rfind("(root)'", 0) == 0) *error = "field '" + memberPath + rest.substr(6);
        else *error = "field '" + memberPath + "." + rest;
    }
    return false;
}

// Checks one step in order: object, procedure name, settings records, body part. The first failure
// ends the read with its message, and `out` is written only after every check has passed.
bool ReadStep(const Json& step, const std::string& path, LevelConfig& out, std::string* error) {
    if (!step.is_object()) {
        if (error) *error = "field '" + path + "': expected an object";
        return false;
    }
    auto mode = step.find("GameModeString");
    if (mode == step.end()) {
        if (error) *error = "field '" + path + ".GameModeString': missing";
        return false;
    }
    if (!mode->is_string()) {
        if (error) *error = "field '" + path + ".GameModeString': expected a procedure name such as \"纹身\"";
        return false;
    }
    std::optional<EGameLevelModeString> parsed = ParseLevelModeString(mode->get<std::string>());
    if (!parsed) {
        if (error)
            *error = "field '" + path + ".GameModeString': unknown procedure \"" + mode->get<std::string>() +
                     "\" (打针, 纹身, 皱纹, 眼袋, 刮腋毛)";
        return false;
    }
    LevelConfig result;
    result.GameModeString = *parsed;
    const EGameLevelMode active = result.GameMode();
    // Only the record of the step's own procedure is required. The others are still parsed when
    // present, so a malformed one fails the step although its procedure is not played.
    auto part = [&](const char* key, auto& record) {
        return ReadPart(step, path, key, record, std::string(key) == RecordKey(active), error);
    };
    if (!part("injectionConfig", result.injectionConfig) || !part("tattooConfig", result.tattooConfig) ||
        !part("wrinkleConfig", result.wrinkleConfig) || !part("eyeBagConfig", result.eyeBagConfig) ||
        !part("shaveArmpitsConfig", result.shaveArmpitsConfig))
        return false;
    // Only the active record's part is checked; the other records may hold their defaults.
    EPartType partType = EPartType::Body;
    switch (active) {
        case EGameLevelMode::Injection: partType = result.injectionConfig.partType; break;
        case EGameLevelMode::Tattoo: partType = result.tattooConfig.partType; break;
        case EGameLevelMode::Wrinkle: partType = result.wrinkleConfig.partType; break;
        case EGameLevelMode::EyeBag: partType = result.eyeBagConfig.partType; break;
        default: partType = result.shaveArmpitsConfig.partType; break;
    }
    // An empty name marks a number outside the enum, which can be told only after the record has
    // been read.
    if (EnumName(partType).empty()) {
        if (error)
            *error = "field '" + path + "." + RecordKey(active) + ".partType': " +
                     std::to_string(static_cast<int32_t>(partType)) + " is no body part (0 Body ... 8 RightHand)";
        return false;
    }
    out = std::move(result);
    return true;
}

template <class T>
bool ReadScalar(const Json& root, const char* key, T& out, std::string* error) {
    return ReadPart(root, "", key, out, true, error);
}

// Builds the index; false (after reporting) when it must not be cached.
bool Build(Gamelevel::Dictionary& levels, std::map<int32_t, std::string>& broken) {
    std::map<int32_t, std::string> files;
    // `files` also holds the numbers of unreadable files, so a duplicate is found even if the
    // first file with that number was broken.
    for (const auto& asset : platform::Resources::LoadAllText("Config/Level")) {
        std::optional<int32_t> number = Gamelevel::LevelNumber(asset->name);
        if (!number) {
            Util::EditorDisplayDialog("关卡配置名没有数字：" + asset->file + " (the level number comes from the name)",
                                      "", nullptr, nullptr);
            return false;
        }
        // emplace leaves an existing entry alone, so on a clash `seen` still names the earlier
        // file for the report.
        auto [seen, fresh] = files.emplace(*number, asset->file);
        if (!fresh) {
            Util::EditorDisplayDialog("关卡编号重复：" + std::to_string(*number) + " in " + seen->second + " and " +
                                          asset->file,
                                      "", nullptr, nullptr);
            return false;
        }
        auto level = std::make_shared<Gamelevel>();
        std::string error;
        if (!Gamelevel::FromJsonText(asset->text, *level, &error)) {
            // Its number stays taken, so the levels after it keep theirs and the wrap still reaches them.
            std::string report = "关卡配置读取失败：" + asset->file + ": " + error + " (level skipped)";
            Util::EditorDisplayDialog(report, "", nullptr, nullptr);
            broken[*number] = std::move(report);
            continue;
        }
        // Set after parsing, because the name comes from the asset and not from the JSON.
        level->name = asset->name;
        levels[*number] = std::move(level);
    }
    return true;
}

}  // namespace

// Builds into locals and moves them in only on success, so a failed build never exposes a partial
// index. `built` then stays false and the next call builds and reports again. The returned
// reference is to the shared map, whose contents ResetLevelDic clears.
const Gamelevel::Dictionary& Gamelevel::LevelDic() {
    LevelIndex& index = Index();
    if (!index.built) {
        Dictionary levels;
        std::map<int32_t, std::string> broken;
        if (Build(levels, broken)) {
            index.levels = std::move(levels);
            index.broken = std::move(broken);
            index.built = true;
        } else {
            index.levels.clear();
            index.broken.clear();
        }
    }
    return index.levels;
}

// LevelDic must run first, since it is what fills `broken`. With levels 1 and 3 readable and 2
// broken, the count is 3 while the dictionary holds 2 entries.
int32_t Gamelevel::LevelCount() {
    const Dictionary& levels = LevelDic();
    return static_cast<int32_t>(levels.size() + Index().broken.size());
}

// The pointer refers into the index and dangles once ResetLevelDic clears it.
const std::string* Gamelevel::BrokenLevel(int32_t number) {
    LevelDic();
    const auto& broken = Index().broken;
    auto found = broken.find(number);
    return found == broken.end() ? nullptr : &found->second;
}

void Gamelevel::ResetLevelDic() {
    Index().levels.clear();
    Index().broken.clear();
    Index().built = false;
}

std::optional<int32_t> Gamelevel::LevelNumber(std::string_view assetName) {
    int64_t value = 0;
    bool any = false;
    for (char c : assetName) {
        if (c < '0' || c > '9') continue;
        any = true;
        value = value * 10 + (c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the name is:
        // "Level2147483648" stops here, while "Level2147483647" still fits. Digits from separate
        // runs join, so "Level1_2" gives 12.
        if (value > INT32_MAX) return std::nullopt;
    }
    if (!any) return std::nullopt;
    return static_cast<int32_t>(value);
}

bool Gamelevel::FromJsonText(std::string_view text, Gamelevel& out, std::string* error) {
    // With exceptions turned off, bad syntax comes back as a discarded value, tested next, instead
    // of a throw.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        if (error) *error = "not valid JSON";
        return false;
    }
    if (!root.is_object()) {
        if (error) *error = "field '(root)': expected an object";
        return false;
    }
    // Everything is collected in a local, so each early return leaves `out` untouched.
    Gamelevel result;
    if (!ReadScalar(root, "modelKind", result.modelKind, error) ||
        !ReadScalar(root, "doneEvent", result.doneEvent, error) ||
        !ReadScalar(root, "unlockKind", result.unlockKind, error) ||
        !ReadScalar(root, "unlockPro", result.unlockPro, error))
        return false;
    auto steps = root.find("Config");
    if (steps == root.end()) {
        if (error) *error = "field 'Config': missing";
        return false;
    }
    if (!steps->is_array()) {
        if (error) *error = "field 'Config': expected an array of steps";
        return false;
    }
    // The index goes into the path, so errors count steps from 0. An empty array is accepted and
    // gives a level without steps.
    for (size_t i = 0; i < steps->size(); ++i) {
        LevelConfig step;
        if (!ReadStep((*steps)[i], "Config[" + std::to_string(i) + "]", step, error)) return false;
        result.Config.push_back(std::move(step));
    }
    // The file holds no name, so the caller's is carried over before `out` is replaced as a whole.
    result.name = out.name;
    out = std::move(result);
    return true;
}

// The ordered JSON type keeps keys in the order they are inserted here, so reordering these lines
// reorders the written file.
std::string Gamelevel::ToJsonText(const Gamelevel& level) {
    Json root = Json::object();
    root["modelKind"] = level.modelKind;
    root["doneEvent"] = level.doneEvent;
    root["unlockKind"] = level.unlockKind;
    root["unlockPro"] = level.unlockPro;
    Json steps = Json::array();
    for (const LevelConfig& step : level.Config) {
        Json s = Json::object();
        s["GameModeString"] = std::string(EnumName(step.GameModeString));
        switch (step.GameMode()) {
            case EGameLevelMode::Injection: s["injectionConfig"] = platform::ToJson(step.injectionConfig); break;
            case EGameLevelMode::Tattoo: s["tattooConfig"] = platform::ToJson(step.tattooConfig); break;
            case EGameLevelMode::Wrinkle: s["wrinkleConfig"] = platform::ToJson(step.wrinkleConfig); break;
            case EGameLevelMode::EyeBag: s["eyeBagConfig"] = platform::ToJson(step.eyeBagConfig); break;
            case EGameLevelMode::ShaveArmpits:
                s["shaveArmpitsConfig"] = platform::ToJson(step.shaveArmpitsConfig);
                break;
            default: break;
        }
        steps.push_back(std::move(s));
    }
    root["Config"] = std::move(steps);
    return CompactPoints(root.dump(2));
}

std::string Gamelevel::CompactPoints(const std::string& pretty) {
    // A pixel list holds hundreds of points; one line per point keeps the files short and diffable.
    static const std::regex point(R"(\{\s*"x": (-?\d+),\s*"y": (-?\d+)\s*\})");
    // Matches only objects made of exactly an integer x followed by an integer y, whatever
    // whitespace lies between. A point spread over four lines becomes {"x": 12, "y": 5}, while
    // vectors with a z or with decimals keep their layout.
    return std::regex_replace(pretty, point, R"({"x": $1, "y": $2})");
}
