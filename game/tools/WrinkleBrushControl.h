// The wrinkle step's smoothing tool.
#pragma once

#include "game/tools/SmoothingBrushControl.h"

class WrinkleBrushControl : public SmoothingBrushControl {
public:
    TransformRef WrinkleModel;  // the visible head (authored)

protected:
    platform::Transform* Head() const override { return WrinkleModel.Get(); }
    void PanelRayActive(bool active) override;
    // The head's screen position goes to the wrinkle panel's marker.
    void PanelUpdateRayPos() override;
};
