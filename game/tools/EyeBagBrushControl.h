// The eye-bag step's smoothing tool.
#pragma once

#include "game/tools/SmoothingBrushControl.h"

class EyeBagBrushControl : public SmoothingBrushControl {
public:
    TransformRef EyeBagModel;  // the visible head (authored)

protected:
    platform::Transform* Head() const override { return EyeBagModel.Get(); }
    void PanelRayActive(bool active) override;
    // The tool's world position goes to the eye-bag panel, which places its marker on the UI plane.
    void PanelUpdateRayPos() override;
};
