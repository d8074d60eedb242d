// The brush record every paint call takes: stamp shape, size, strength, colour and blending.
#pragma once

#include <memory>

#include <glm/vec4.hpp>

namespace platform {

class Texture;

// How a stamp's colour combines with the texels under it (ignored by an erase-mode canvas, which
// lowers alpha, and by restore calls, which bring back the starting texture).
enum class BrushBlend {
    AlphaBlend,  // colour laid over the texel, the stamp's weight as coverage
    Add,         // colour added, alpha included
    Subtract,    // colour subtracted, alpha included
    Multiply,    // texel multiplied toward the colour
    Replace,     // texel moved toward the colour, alpha included
};

struct Brush {
    // The stamp's shape: its alpha channel weighs each texel under the stamp (1 = applied fully).
    // None gives a round stamp with a one-texel soft edge.
    std::shared_ptr<Texture> brushTexture;
    // The stamp's diameter as a fraction of the target's width (0.0625 on a 1024-wide target is a
    // 64-texel stamp). The stamp is square in texels.
    float scale = 0.1f;
    // Opacity in 0..1: multiplies the stamp's weight.
    float strength = 1.0f;
    glm::vec4 color{1, 1, 1, 1};
    BrushBlend colorBlendType = BrushBlend::AlphaBlend;
};

}  // namespace platform
