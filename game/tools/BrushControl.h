// The base of the hand-held brushes (laser, smoothing tools): relative dragging, the ray through the
// tip, painting on the erase-mode canvas, and the exit.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class BrushControl : public platform::Component {
public:
    enum class UseMethodType : int32_t { RaycastHitInfo = 0, WorldPoint = 1, NearestSurfacePoint = 2, DirectUV = 3 };

    // Called by the procedure mode when the step's task is done: the tool stops taking input,
    // plays its exit and destroys its own object.
    virtual void ExitGameMode();
};
