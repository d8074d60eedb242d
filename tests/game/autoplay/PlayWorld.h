// A game world for the built-in player's tests: the shipped content (or the shipped content with
// levels of the test's own), the first scene with the hall up, the store in memory, and a log of
// everything the road posts, sends and plays (events, analytics, haptics) with frame and time.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "analytics/ICMgr.h"
#include "content/GameContent.h"
#include "content/SceneBuilder.h"
#include "game/config/CameraConfig.h"
#include "game/config/Gamelevel.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/core/Loom.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/haptics/RecordingHaptics.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderTexture.h"
#include "platform/resources/Resources.h"

namespace playtest {

struct Posted {
    std::string name;
    int64_t frame = 0;
    double time = 0.0;
};

inline std::filesystem::path ShippedContent() {
    const char* content = std::getenv("SALON_TEST_CONTENT");
    return content ? content : SALON_SOURCE_DIR "/content";
}

struct WorldOptions {
    int32_t storedIndex = 0;           // "CurrentTaskIndex" before the hall loads its level
    uint64_t seed = 1;
    std::vector<std::string> levels = {};  // level files of the test's own, numbered 0..n-1; none: the shipped ones
};

class PlayWorld {
    // Declared first: the engine outlives everything below and goes before the registry is reset.
    std::unique_ptr<platform::Engine> m_Engine = std::make_unique<platform::Engine>();

public:
    explicit PlayWorld(WorldOptions options) : m_Options(std::move(options)) {
        GameIo::Reset();
        platform::Prefs::DeleteAll();
        platform::RenderTexture::ResetPool();
        platform::Resources::Reset();
        platform::Resources::SetContentRoot(ContentRoot());
        Gamelevel::ResetLevelDic();
        CameraConfig::ResetConfigDic();
        platform::Random::InitState(m_Options.seed);
        platform::Prefs::SetInt("CurrentTaskIndex", m_Options.storedIndex);
        EventManager::SetPostObserver([this](const std::string& name) { posts.push_back({name, engine.frameCount(), engine.time()}); });
        RegisterGameContent();
        engine.LoadScene(kFirstScene);
    }
    ~PlayWorld() {
        Settle();
        EventManager::SetPostObserver(nullptr);
        m_Engine.reset();
        GameIo::Reset();
        Gamelevel::ResetLevelDic();
        CameraConfig::ResetConfigDic();
        platform::Prefs::DeleteAll();
        if (!m_Scratch.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_Scratch, ec);
        }
    }

    // A frame, then the coverage check's worker pass waited for, as the headless run does.
    void Step() {
        engine.Step();
        Settle();
    }
    // Frames until `done` holds or `seconds` of game time have passed; whether it held.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = engine.time() + seconds;
        while (!done()) {
            if (engine.time() > end) return false;
            Step();
        }
        return true;
    }

    // The posts of one name, in order.
    std::vector<Posted> Posts(const std::string& name) const {
        std::vector<Posted> out;
        for (const Posted& p : posts)
            if (p.name == name) out.push_back(p);
        return out;
    }
    std::vector<std::string> AnalyticsKeys() const {
        std::vector<std::string> keys;
        if (auto* analytics = InformationCollection::ICMgr::_ins.Get())
            for (const auto& sent : analytics->Sent()) keys.push_back(sent.call.key);
        return keys;
    }

    platform::Engine& engine = *m_Engine;
    platform::RecordingHaptics::Scope haptics;
    std::vector<Posted> posts;

private:
    static void Settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Loom::numThreads.load() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    // The shipped content, or a scratch folder that links to it with the test's own levels.
    std::string ContentRoot() {
        const std::filesystem::path shipped = ShippedContent();
        if (m_Options.levels.empty()) return shipped.string();
        static int serial = 0;
        m_Scratch = std::filesystem::temp_directory_path() /
                    ("salon-autoplay-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(m_Scratch);
        std::filesystem::create_directories(m_Scratch / "Config" / "Level");
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            if (entry.path().filename() != "Config")
                std::filesystem::create_directory_symlink(entry.path(), m_Scratch / entry.path().filename());
        for (const auto& entry : std::filesystem::directory_iterator(shipped / "Config"))
            if (entry.path().filename() != "Level") {
                if (entry.is_directory())
                    std::filesystem::create_directory_symlink(entry.path(), m_Scratch / "Config" / entry.path().filename());
                else
                    std::filesystem::create_symlink(entry.path(), m_Scratch / "Config" / entry.path().filename());
            }
        for (size_t i = 0; i < m_Options.levels.size(); ++i)
            std::ofstream(m_Scratch / "Config" / "Level" / ("Level" + std::to_string(i) + ".json"), std::ios::binary)
                << m_Options.levels[i];
        return m_Scratch.string();
    }

    WorldOptions m_Options;
    std::filesystem::path m_Scratch;
};

}  // namespace playtest
