// The raycaster for scene objects: put it beside a Camera, and the pointer events reach components
// on objects with colliders under the pointer (inventory cells, draggable props) the same way they
// reach UI graphics. The camera it sits beside is the hits' event camera.
#pragma once

#include <cstdint>

#include "platform/ui/BaseRaycaster.h"

namespace platform {

class PhysicsRaycaster : public BaseRaycaster {
public:
    // Layers the ray sees (also limited by the camera's culling mask).
    int32_t eventMask = -1;
    // Hits reported per ray, nearest first; 0 for all.
    int maxRayIntersections = 0;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;
    Camera* eventCamera() const override;
};

}  // namespace platform
