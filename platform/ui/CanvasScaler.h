// The canvas scaler: how a root canvas's scale factor follows the screen size.
#pragma once

#include <glm/glm.hpp>

#include "platform/ui/UIBehaviour.h"

namespace platform {

class CanvasScaler : public UIBehaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 matches the width, 1 the height; values between blend the two on a log scale.
    float matchWidthOrHeight = 0.0f;
    // The factor in ConstantPixelSize mode.
    float scaleFactor = 1.0f;
    float referencePixelsPerUnit = 100.0f;

    // The canvas scale factor for a screen of this size in pixels.
    float ScaleFactorFor(float screenWidth, float screenHeight) const;
};

}  // namespace platform
