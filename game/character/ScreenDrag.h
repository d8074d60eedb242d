// Drags its object by the finger's movement on the screen, kept inside screen margins.
#pragma once

#include <functional>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"

class ScreenDrag : public platform::Component {
public:
    float LeftWigth = 0.0f, RightWigth = 0.0f, TopHeight = 0.0f, DownHeight = 0.0f;  // pixels
    std::function<void()> OnMove;
    bool isTouch = false;
    glm::vec3 lastScreenPos{0.0f};

    void SetMove(const glm::vec3& offset);
    void Update() override;
};
