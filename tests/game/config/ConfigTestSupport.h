// Shared helpers of the configuration tests: a scratch content folder and a clean store.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "game/config/CameraConfig.h"
#include "game/config/Gamelevel.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"

// A content folder of its own under the system's temporary folder, made the content root while it
// lives; the indexes are forgotten on both ends so that no test sees another's levels.
class ScratchContent {
public:
    ScratchContent() {
        static int serial = 0;
        m_Root = std::filesystem::temp_directory_path() /
                 ("salon-config-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
        platform::Resources::SetContentRoot(m_Root.string());
        platform::Resources::ClearCache();
        Gamelevel::ResetLevelDic();
        CameraConfig::ResetConfigDic();
    }
    ~ScratchContent() {
        Gamelevel::ResetLevelDic();
        CameraConfig::ResetConfigDic();
        platform::Resources::ClearCache();
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }
    void Write(const std::string& relative, const std::string& text) const {
        const auto file = m_Root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void Remove(const std::string& relative) const { std::filesystem::remove(m_Root / relative); }
    std::string Path(const std::string& relative = "") const { return (m_Root / relative).string(); }

private:
    std::filesystem::path m_Root;
};

// The smallest valid level file: one step of the given procedure name with its record.
inline std::string LevelText(const std::string& procedure = "打针", int modelKind = 0) {
    std::string record;
    if (procedure == "打针")
        record = R"("injectionConfig":{"partType":8,"initDose":2,"blood":{"path":""},"expectDose":1,"errorDose":0.3})";
    else if (procedure == "纹身")
        record = R"("tattooConfig":{"partType":8,"Tattoo":{"path":""},"meetCondition":75,"Pixel":{"count":0,"list":[]}})";
    else if (procedure == "刮腋毛")
        record = R"("shaveArmpitsConfig":{"path":"","bonePos":{"x":0,"y":0,"z":0},"boneRot":{"x":0,"y":0,"z":0},)"
                 R"("leftOrRight":1,"partType":1,"clothMaskTex":{"path":""}})";
    return R"({"modelKind":)" + std::to_string(modelKind) +
           R"(,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":")" + procedure + "\"" +
           (record.empty() ? "" : "," + record) + "}]}";
}

// Every test starts on an empty in-memory store.
inline void ClearStore() { platform::Prefs::DeleteAll(); }
