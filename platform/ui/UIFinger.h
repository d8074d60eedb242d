// Clicking UI by name the way a finger does: the press and release are fed to the pointer input, so
// the click travels the whole routing (topmost canvas first, blocked by whatever catches touches
// above the button). For tests and the built-in player.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

namespace platform {

class Engine;
class GameObject;
class ScriptedPointer;

struct UIFinger {
    // The current engine's scripted finger (attached to the input on first use).
    static std::shared_ptr<ScriptedPointer> Finger();
    // The first active, enabled control (button, slider, input, drop-down) named `name`, else the
    // first active object with that name; nullptr when none.
    static GameObject* Find(std::string_view name);
    // The screen point of the centre of the object's rectangle as its canvas shows it.
    static std::optional<glm::vec2> ScreenPointOf(const GameObject& object);
    // Whether a tap at the control's centre would reach it now: it is on screen and nothing that
    // catches touches lies above it (the built-in player waits on this before tapping).
    static bool CanClick(std::string_view name);
    // Queues a press at the point and a release there on the next frame.
    static void ClickAt(glm::vec2 screenPoint);
    // Queues a click at the centre of the control named `name`. False when there is no such
    // object on a canvas (nothing is queued then).
    static bool Click(std::string_view name);
    // Tests: Click, then runs frames until the finger has released and the routing has seen it
    // (at most `maxFrames`). False when the control was not found or the finger did not finish.
    static bool ClickAndRun(Engine& engine, std::string_view name, int maxFrames = 10);
};

}  // namespace platform
