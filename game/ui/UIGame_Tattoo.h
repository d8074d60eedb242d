// The tattoo (and armpit shaving) step's panel: the marker under the player's finger.
#pragma once

#include <glm/vec2.hpp>

#include "framework/ui/UIGameBase.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
class RectTransform;
}  // namespace platform

class UIGame_Tattoo : public TavoBasic::UI::UIGameBase {
public:
    platform::Ref<platform::GameObject> rayImage;          // the marker
    platform::Ref<platform::RectTransform> RectTransform;  // the panel area for pointer conversion

    // The live panel (set when it is created), or null.
    static UIGame_Tattoo* Main();

    void Awake() override;

    // Screen point in pixels; the marker is placed through the UI camera.
    void UpdateRayPos(glm::vec2 screenPoint);
    void RayActive(bool active);
};
