// The base of raycasters: components that tell the EventSystem what lies under the pointer.
// Graphic raycasters test a canvas's graphics; other modules (a physics raycaster for scene objects)
// derive from this and register the same way.
#pragma once

#include <climits>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIBehaviour.h"

namespace platform {

class Camera;

class BaseRaycaster : public UIBehaviour {
public:
    // Appends this module's hits for the pointer at `eventData.position`.
    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
    // The camera the hits were seen through; none for overlay canvases.
    virtual Camera* eventCamera() const = 0;
    // Between modules: higher first (overlay canvases use their sorting and enable order).
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }

    // Registers with the current engine's EventSystem while enabled.
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
