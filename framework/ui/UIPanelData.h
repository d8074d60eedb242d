// The name-keyed widget binder of a panel: its buttons, text labels and sliders by object name, and
// one click callback for every button.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Ref.h"

namespace platform {
class Button;
class GameObject;
class Slider;
class Text;
class Transform;
}  // namespace platform

namespace TavoBasic::UI {

// Owned by the panel that makes it (hold it in a unique_ptr: the buttons' listeners refer to it and
// fall silent once it is gone).
class UIPanelData {
public:
    // Binds every widget under `transform`, inactive ones included, in hierarchy order; the first
    // widget of a name wins the map entry, but every button gets the click listener.
    explicit UIPanelData(platform::Transform& transform);
    ~UIPanelData();
    UIPanelData(const UIPanelData&) = delete;
    UIPanelData& operator=(const UIPanelData&) = delete;

    // Called at click time with the button's object and name, if set then.
    std::function<void(platform::GameObject*, const std::string&)> OnClick;
    std::map<std::string, platform::Ref<platform::Button>> Buttons;
    std::map<std::string, platform::Ref<platform::Text>> Texts;
    std::map<std::string, platform::Ref<platform::Slider>> Sliders;

private:
    std::shared_ptr<UIPanelData*> m_Self;
};

}  // namespace TavoBasic::UI
