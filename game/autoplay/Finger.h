// The built-in player's finger: one press, move or release a frame through a scripted pointer, so
// the game reads it exactly as it reads a person's finger.
#pragma once

#include <memory>

#include <glm/glm.hpp>

namespace platform {
class ScriptedPointer;
}

namespace autoplay {

// Main thread only. Each call queues an instant step for the next input sampling; the player makes
// at most one call a frame, so every press and release lands in a frame of its own.
class Finger {
public:
    // Attaches a scripted pointer to the current engine's input.
    Finger();
    // Lifts a finger that is down and detaches the pointer.
    ~Finger();
    Finger(const Finger&) = delete;
    Finger& operator=(const Finger&) = delete;

    void Press(glm::vec2 position);
    // Moves the finger (down or hovering) to `position`, clamped to the screen.
    void MoveTo(glm::vec2 position);
    // Moves by a screen offset.
    void MoveBy(glm::vec2 offset) { MoveTo(m_Position + offset); }
    void Release();

    bool down() const { return m_Down; }
    glm::vec2 position() const { return m_Position; }

private:
    glm::vec2 Clamp(glm::vec2 position) const;

    std::shared_ptr<platform::ScriptedPointer> m_Pointer;
    bool m_Down = false;
    glm::vec2 m_Position{0.0f};
};

}  // namespace autoplay
