// Drags its object by the finger's movement on the screen, kept inside screen margins.
#pragma once

#include <functional>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace platform {
class Camera;
}

// The object does not jump to the finger: it moves by the finger's movement since the last frame.
// Main thread only.
class ScreenDrag : public platform::Component {
public:
    glm::vec3 lastInputPos{0.0f};  // pixels
    // Screen margins in pixels that the object may not enter.
    float LeftWigth = 0.0f, RightWigth = 0.0f, TopHeight = 0.0f, DownHeight = 0.0f;
    float cameraWight = 0.0f;
    glm::vec3 cameTargetPos{0.0f};
    float minDragValue = 0.0f, maxDragValue = 0.0f;
    std::function<void()> OnMove;  // after each move
    bool isTouch = false;
    glm::vec3 lastScreenPos{0.0f};  // the last clamped screen position

    platform::Camera* Camera() const;

    void SetMove(const glm::vec3& offset);
    void Update() override;
};
