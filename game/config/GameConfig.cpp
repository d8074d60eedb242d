// The game configuration asset and the level counters.
#include "game/config/GameConfig.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/config/Gamelevel.h"
#include "game/core/Util.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"
#include "platform/serial/JsonRecord.h"

// Loads the game configuration from a registered text asset or a JSON file, and keeps the level
// counters in the persistent store. Load gathers the text, passes it to FromJsonText and returns a
// new object only when that succeeds. PlayerDic and GetFaceAnimData look things up in the loaded
// lists, while the CurrentIndex and GameCount accessors go to Prefs on every call, apart from the
// test-mode read.
std::shared_ptr<GameConfig> GameConfig::Load(std::string_view path, std::string* error) {
    // A registered asset wins (tests, generated content); else the JSON file under the content root.
    std::string text, file;
    if (auto asset = platform::Resources::Load<platform::TextAsset>(path)) {
        text = asset->text;
        file = asset->file.empty() ? std::string(path) : asset->file;
    } else {
        file = platform::Resources::FilePath(path);
        // A path that already ends in .json is kept as it is, so the extension is not doubled.
        if (std::filesystem::path(file).extension() != ".json") file += ".json";
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::ostringstream buffer;
            buffer << in.rdbuf();
            text = buffer.str();
        } else {
            // An empty file name marks "not found" for the check below. An existing but empty file
            // keeps its name and goes to the parser.
            file.clear();
        }
    }
    std::string why;
    auto config = std::make_shared<GameConfig>();
    if (file.empty()) {
        why = "game configuration " + platform::Resources::FilePath(path) + ".json not found";
    } else if (!FromJsonText(text, *config, &why)) {
        why = "game configuration " + file + ": " + why;
    } else {
        return config;
    }
    platform::Log::Warning(why);
    if (error) *error = why;
    return nullptr;
}

bool GameConfig::FromJsonText(std::string_view text, GameConfig& out, std::string* error) {
    // Parsing into a local object leaves out unchanged when any field fails.
    GameConfig result;
    if (!platform::FromJsonString(text, result, error, platform::MissingField::Fail)) return false;
    out = std::move(result);
    return true;
}

std::string GameConfig::ToJsonText(const GameConfig& config) {
    return platform::ToJsonString(config, 2);
}

// The map holds copies of the entries, so changes to PlayerList after the first successful call do
// not show up in it.
const std::map<std::string, PlayerMoveParameter>& GameConfig::PlayerDic() {
    if (!m_PlayerDicBuilt) {
        std::map<std::string, PlayerMoveParameter> dic;
        for (const PlayerMoveParameter& p : PlayerList) {
            if (!dic.emplace(p.name, p).second) {
                Util::EditorDisplayDialog("角色位置重名：" + p.name + " (PlayerList)", "", nullptr, nullptr);
                m_PlayerDic.clear();
                return m_PlayerDic;
            }
        }
        m_PlayerDic = std::move(dic);
        m_PlayerDicBuilt = true;
    }
    return m_PlayerDic;
}

const FaceAnimData* GameConfig::GetFaceAnimData(EGameLevelMode mode) const {
    const auto i = static_cast<size_t>(mode);
    // The pointer leads into FaceAnimList and is valid only while that vector is not resized or
    // replaced. With five records, mode 4 gives the last one and None (5) gives null.
    return static_cast<int32_t>(mode) >= 0 && i < FaceAnimList.size() ? &FaceAnimList[i] : nullptr;
}

int32_t GameConfig::CurrentIndex() const {
    if (test) return levelIndex;
    return platform::Prefs::GetInt(kCurrentTaskIndexKey, 0);
}

void GameConfig::CurrentIndex(int32_t value) {
    const int32_t n = Gamelevel::LevelCount();
    // With 10 levels, 10 becomes 0 and 23 becomes 3. The n > 0 test also prevents a modulo by zero
    // when there are no levels; negative values are stored as they are.
    if (n > 0 && value >= n) value %= n;
    platform::Prefs::SetInt(kCurrentTaskIndexKey, value);
}

int32_t GameConfig::GameCount() const { return platform::Prefs::GetInt(kAllGameCountKey, 0); }

void GameConfig::GameCount(int32_t value) { platform::Prefs::SetInt(kAllGameCountKey, value); }
