// The rectangular target area on a projector material of the body, with its texture-coordinate test.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"

class InjectionCanvas : public platform::Component {
public:
    static inline float _AreaWight = 0.15f;
    static inline float _AreaHeight = 0.2f;

    // The canvas created last, or null.
    static InjectionCanvas* curInjectionCanvas();

    void SetArea(glm::vec2 uv);
    void SetHeight(float height);
    bool CheckUV(glm::vec2 uv) const;
};
