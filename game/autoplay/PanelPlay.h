// A tap on a named button of a panel: found once the panel is open, tapped once a tap there would
// reach it (the panel shown, its buttons revealed, nothing over them).
#pragma once

#include <string>

#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

namespace autoplay {

class Finger;

class PanelPlay {
public:
    PanelPlay(std::string panelPath, std::string button) : m_Path(std::move(panelPath)), m_Button(std::move(button)) {}

    // Whether the panel is open now.
    bool Open() const;
    // Once a frame while the player wants the button: presses on it when it can be reached, lifts
    // the finger the frame after. True in the frame the finger lifts (the tap is made).
    bool Think(Finger& finger);
    // Forgets the button (a new panel of the same path has its own).
    void Reset();
    const std::string& button() const { return m_Button; }

private:
    std::string m_Path;
    std::string m_Button;
    platform::Ref<platform::GameObject> m_Panel;
    platform::Ref<platform::GameObject> m_Control;
    bool m_Pressed = false;
};

}  // namespace autoplay
