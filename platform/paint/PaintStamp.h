// The stamp kernel: one brush stamp drawn into an RGBA image on the CPU.
#pragma once

#include <glm/vec2.hpp>

#include "platform/paint/Brush.h"
#include "platform/render/Color32.h"

namespace platform {

enum class StampMode {
    Blend,    // the brush's colour blending
    Erase,    // alpha lowered by the stamp's weight
    Restore,  // texels moved back toward `start`
};

// Draws `brush` centred on texture coordinate `uv` (0..1 across the image; the stamp clips at the
// edges, it does not wrap). `start` (same size as the image) is needed for Restore only. Returns
// false when the stamp covers no texel.
bool ApplyStamp(Color32* pixels, int width, int height, const Brush& brush, glm::vec2 uv, StampMode mode,
                const Color32* start = nullptr);

}  // namespace platform
