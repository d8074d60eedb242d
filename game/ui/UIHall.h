// The hall, the game's home screen: the three currencies, the start button that shakes every 5 s,
// the fold-out menu (the settings panel), the hall music, and "Start", which launches the level and
// closes the hall. A hidden entry (five quick taps on the version label) opens the debug panel.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "framework/ui/UIBase.h"
#include "platform/core/Ref.h"

class AccountData;
class GameConfig;
class GameData;
class EventMessageArgs;
namespace TavoBasic::UI {
class UIPanelData;
}
namespace platform {
class GameObject;
}

class UIHall : public TavoBasic::UI::UIBase {
public:
    static constexpr const char* kHallMusic = "Assets/Resources/AudioClip/0.mp3";
    // Seconds between two shakes of the start button.
    static constexpr float kStartShakeInterval = 5.0f;
    // Taps on the version label that open (or close) the debug panel, and the time they must fall in.
    static constexpr int kDebugTaps = 5;
    static constexpr float kDebugTapWindow = 2.0f;

    platform::Ref<platform::GameObject> root;  // not read by the logic
    std::unique_ptr<TavoBasic::UI::UIPanelData> UIPanelData;
    platform::Ref<platform::GameObject> menuRoot;  // the fold-out menu
    float startButtonAnimTime = 0.0f;              // game time of the next start-button shake
    glm::vec3 mousePos{0.0f};
    float camSpend = 0.0f;  // not used
    // The debug panel this hall carries (hidden until its entry is tapped).
    platform::Ref<platform::GameObject> debugPanel;

    ::AccountData* AccountData() const;
    ::GameConfig* GameConfig() const;
    ::GameData* GameData() const;

    UIHall();
    ~UIHall() override;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnAccountUpdates(EventMessageArgs* args);
    void OnClick(platform::GameObject* button, const std::string& name);
    void ViewAnimUpdate();
    void MoveHallCamera(float value) { (void)value; }

    // Hides or shows the debug panel (the entry's taps and its own close button).
    void ToggleDebugPanel();

private:
    void OnDebugEntryTap();

    int m_DebugTapCount = 0;
    float m_DebugTapStart = 0.0f;
};
