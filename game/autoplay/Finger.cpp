// The player's finger over a scripted pointer.
#include "game/autoplay/Finger.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedPointer.h"

namespace autoplay {

Finger::Finger() : m_Pointer(std::make_shared<platform::ScriptedPointer>()) {
    platform::Input::AddSource(m_Pointer);
    const platform::Engine& engine = platform::Engine::Current();
    m_Position = {engine.screenWidth() * 0.5f, engine.screenHeight() * 0.5f};
}

Finger::~Finger() {
    if (!platform::Engine::TryCurrent()) return;
    if (m_Down) {
        // Nothing stays pressed after the player goes: the release is sampled with the next frame.
        platform::PointerEvent up;
        up.kind = platform::PointerEvent::Kind::Up;
        up.fingerId = m_Pointer->fingerId();
        up.position = m_Position;
        platform::Input::PushEvent(up);
    }
    platform::Input::RemoveSource(m_Pointer);
}

glm::vec2 Finger::Clamp(glm::vec2 position) const {
    const platform::Engine& engine = platform::Engine::Current();
    // The last pixel row and column are on the screen; the window's pointer is clamped the same way.
    return {std::clamp(position.x, 0.0f, static_cast<float>(engine.screenWidth() - 1)),
            std::clamp(position.y, 0.0f, static_cast<float>(engine.screenHeight() - 1))};
}

void Finger::Press(glm::vec2 position) {
    m_Position = Clamp(position);
    m_Down = true;
    m_Pointer->Press(m_Position);
}

void Finger::MoveTo(glm::vec2 position) {
    const glm::vec2 to = Clamp(position);
    if (to == m_Position) return;
    m_Position = to;
    m_Pointer->MoveTo(m_Position, 0.0f);
}

void Finger::Release() {
    if (!m_Down) return;
    m_Down = false;
    m_Pointer->Release();
}

}  // namespace autoplay
