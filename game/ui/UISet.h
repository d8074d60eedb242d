// The settings panel: vibration and sound toggles (each button's first child image shows the "off"
// state), both volumes from the one sound setting, saved to the device store when the panel goes.
// It lives inside the hall's fold-out menu and acts when its object is created.
#pragma once

#include <memory>
#include <string>

#include "framework/ui/UIBase.h"

struct PhoneLocalData;
namespace TavoBasic::UI {
class UIPanelData;
}
namespace platform {
class GameObject;
}

class UISet : public TavoBasic::UI::UIBase {
public:
    std::unique_ptr<TavoBasic::UI::UIPanelData> panleData;

    // The device settings record (live: changes apply at once and are stored when the panel goes).
    PhoneLocalData& LocalData() const;

    UISet();
    ~UISet() override;

    void Awake() override;
    void OnDestroy() override;

    void OnClick(platform::GameObject* button, const std::string& name);
    void RefreshView();
};
