// Canvas scale factor from the screen size.
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace platform {

float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1.0f;
    float wide = screenWidth / referenceResolution.x;
    float tall = screenHeight / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(wide, tall);
        case ScreenMatchMode::Shrink: return std::max(wide, tall);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            // Blending on a log scale keeps a 2x-wide and 2x-tall screen symmetric about 0.5.
            float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            float log = std::log2(wide) * (1.0f - match) + std::log2(tall) * match;
            return std::exp2(log);
        }
    }
}

}  // namespace platform
