// The raycaster of a canvas: hits the canvas's graphics (those whose nearest canvas it is) that catch
// touches at the pointer, topmost first.
#pragma once

#include "platform/ui/BaseRaycaster.h"

namespace platform {

class Canvas;
class Graphic;

class GraphicRaycaster : public BaseRaycaster {
public:
    // Graphics facing away from the camera are skipped when set.
    bool ignoreReversedGraphics = true;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;
    Camera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;

    Canvas* canvas() const;
    // The graphics this raycaster tests, in drawing order (inactive subtrees skipped).
    std::vector<Graphic*> Graphics() const;
};

// Sibling indices from the root down to `object` (see RaycastResult::hierarchy).
std::vector<int> HierarchyPath(const GameObject& object);

}  // namespace platform
