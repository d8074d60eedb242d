// The eye-bag step's panel: the marker under the tool and the eye markers.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "framework/ui/UIGameBase.h"

class UIGame_EyeBag : public TavoBasic::UI::UIGameBase {
public:
    static UIGame_EyeBag* Main();

    // World point of the tool; the marker goes to its place on the UI plane.
    void UpdateRayPos(const glm::vec3& worldPoint);
    void RayActive(bool active);
    void UpdateEyePos(const glm::vec3& left, const glm::vec3& right);
};
