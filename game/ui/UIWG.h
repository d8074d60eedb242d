// The debug panel: the test level index, every haptic kind of the haptics library, and a haptic
// repeated while the pointer is held. Haptics play directly (the vibration setting does not apply).
// It lives hidden inside the hall and acts when it is first shown.
#pragma once

#include <memory>
#include <string>

#include "framework/ui/UIBase.h"
#include "platform/core/Ref.h"

namespace TavoBasic::UI {
class UIPanelData;
}
namespace platform {
class Dropdown;
class GameObject;
class InputField;
}  // namespace platform

class UIWG : public TavoBasic::UI::UIBase {
public:
    platform::Ref<platform::InputField> levelIndex;  // the test level
    platform::Ref<platform::InputField> input;       // the repeat interval, seconds
    platform::Ref<platform::Dropdown> Dropdown;      // haptic kinds in value order
    std::unique_ptr<TavoBasic::UI::UIPanelData> Panel;
    platform::Ref<platform::GameObject> Haptic;  // the group the "Haptic" button shows and hides
    platform::Ref<platform::GameObject> Game;    // the group the "Game" button shows and hides
    float cd = 0.0f;                             // repeat interval
    float time = 0.0f;                           // game time of the next repeated haptic

    UIWG();
    ~UIWG() override;

    void Start() override;
    void Update() override { HapticTest(); }
    void OnDestroy() override;

    // Text that is not a number leaves the value as it was.
    void OnlevelIndexEndEdit(const std::string& text);
    void OnInputEndEdit(const std::string& text);
    void OnDropdown(int index);
    void OnClick(platform::GameObject* button, const std::string& name);
    void HapticTest();

private:
    void PlaySelected();
};
