// The wrinkle step's panel: the marker under the player's finger.
#pragma once

#include <glm/vec2.hpp>

#include "framework/ui/UIGameBase.h"

class UIGame_Wrinkle : public TavoBasic::UI::UIGameBase {
public:
    // The live panel (set when it is created), or null.
    static UIGame_Wrinkle* Main();

    // Screen point in pixels; the marker is placed through the UI camera.
    void UpdateRayPos(glm::vec2 screenPoint);
    void RayActive(bool active);
};
