// The root object's component: start-up of the game's services, and the level analytics events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"

class GameConfig;
class Gamelevel;
namespace InformationCollection {
class ICMgr;
}

class GameManager : public platform::Component {
public:
    // Set on the root object's template; every reader goes through GameIo::GameConfig().
    std::shared_ptr<::GameConfig> GameConfig;
    // The level currently loaded (written by GameData::LoadGameLevle).
    std::shared_ptr<::Gamelevel> Gamelevel;
    int32_t levelIndex = 0;  // kept on the template; nothing reads it
    platform::Ref<InformationCollection::ICMgr> iCMgr;

    bool GameActive() const { return gameActive; }
    // For tests and tools only: nothing in the game changes the flag.
    void SetGameActive(bool active) { gameActive = active; }

    // Start-up: frame rate, managers, the hall and fade panels, analytics, single touch.
    void Awake() override;
    // Util::Add of the four manager components, then a look-up of GameSceneManager.
    void AddManagers();
    // "event_start_level" / "event_End_level" followed by the level number, to every service.
    void StartSendEvent(int level);
    void EndSendEvent(int level);

    static std::string StartEventKey(int level) { return "event_start_level" + std::to_string(level); }
    static std::string EndEventKey(int level) { return "event_End_level" + std::to_string(level); }

private:
    void SendKeyEvent(const std::string& key);
    bool gameActive = true;
};
