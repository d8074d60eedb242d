// The stamp kernel. Hot path: a 64-texel stamp touches 4096 texels, so the stamp shape is read
// straight from the brush texture's bytes rather than through the generic sampler.
#include "platform/paint/PaintStamp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>

#include "platform/render/Texture.h"

namespace platform {

namespace {

// Bilinear alpha of the stamp texture at (s, t) in 0..1, clamped at the edges.
float StampAlpha(const Texture& stamp, float s, float t) {
    // Needs at least one pixel, which ApplyStamp checks before it passes a stamp in.
    const int w = stamp.width(), h = stamp.height();
    const Color32* px = stamp.RawPixels();
    // Texel centres sit at half positions, hence the 0.5. In a stamp 4 wide, s = 0.5 gives 1.5:
    // halfway between texels 1 and 2.
    float fx = std::clamp(s * w - 0.5f, 0.0f, static_cast<float>(w - 1));
    float fy = std::clamp(t * h - 0.5f, 0.0f, static_cast<float>(h - 1));
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    // On the last column or row the neighbour is the texel itself, which keeps the read inside the
    // image.
    int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    float tx = fx - x0, ty = fy - y0;
    float a00 = px[x0 + y0 * w].a, a10 = px[x1 + y0 * w].a;
    float a01 = px[x0 + y1 * w].a, a11 = px[x1 + y1 * w].a;
    float bottom = a00 + (a10 - a00) * tx;
    float top = a01 + (a11 - a01) * tx;
    return (bottom + (top - bottom) * ty) * (1.0f / 255.0f);
}

// Clamping before adding 0.5 keeps the top at 255.5, which truncates to 255 and can't wrap to 0.
inline uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Works in 0..255 floats. `w` is the stamp's weight with strength already applied, and `c255` is
// the brush colour in the same range as the bytes.
inline void Blend(Color32& d, float w, const Brush& brush, const glm::vec4& c255) {
    float dr = d.r, dg = d.g, db = d.b, da = d.a;
    switch (brush.colorBlendType) {
        case BrushBlend::AlphaBlend: {
            float sa = w * brush.color.a;
            float outA = sa * 255.0f + da * (1 - sa);
            // Both the stamp and the texel are fully transparent here, and the divisions below
            // would be by zero.
            if (outA <= 0) {
                d = Color32{};
                return;
            }
            // Dividing by the resulting alpha keeps a transparent texel's colour out of the mix.
            // With weight 0.5 and an opaque brush over alpha 0, keep is 0 and add is 1: the texel
            // gets the pure brush colour at alpha 128. Over alpha 255 both are 0.5.
            float keep = da * (1 - sa) / outA;
            float add = sa * 255.0f / outA;
            d = {ToByte(c255.r * add + dr * keep), ToByte(c255.g * add + dg * keep), ToByte(c255.b * add + db * keep),
                 ToByte(outA)};
            return;
        }
        case BrushBlend::Add:
            d = {ToByte(dr + c255.r * w), ToByte(dg + c255.g * w), ToByte(db + c255.b * w), ToByte(da + c255.a * w)};
            return;
        case BrushBlend::Subtract:
            d = {ToByte(dr - c255.r * w), ToByte(dg - c255.g * w), ToByte(db - c255.b * w), ToByte(da - c255.a * w)};
            return;
        case BrushBlend::Multiply: {
            // Weight 1 gives the full product and weight 0 leaves the texel alone: 200 times a
            // colour of 127.5 gives 100 at weight 1 and 150 at weight 0.5.
            auto mul = [w](float x, float c) { return x + (x * c / 255.0f - x) * w; };
            d = {ToByte(mul(dr, c255.r)), ToByte(mul(dg, c255.g)), ToByte(mul(db, c255.b)), ToByte(mul(da, c255.a))};
            return;
        }
        case BrushBlend::Replace:
            d = {ToByte(dr + (c255.r - dr) * w), ToByte(dg + (c255.g - dg) * w), ToByte(db + (c255.b - db) * w),
                 ToByte(da + (c255.a - da) * w)};
            return;
    }
}

}  // namespace

bool ApplyStamp(Color32* pixels, int width, int height, const Brush& brush, glm::vec2 uv, StampMode mode,
                const Color32* start) {
    if (!pixels || width <= 0 || height <= 0) return false;
    // Converting a NaN or infinite value to int further down would be undefined behaviour.
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y) || !std::isfinite(brush.scale)) return false;
    if (mode == StampMode::Restore && !start) return false;
    // Measured from the width alone and used for both axes, so the stamp stays square on an image
    // that isn't.
    const float diameter = std::max(brush.scale, 0.0f) * width;
    if (diameter <= 0) return false;
    // With the shape's weight also in 0..1, the product stays there too, which lets Erase convert
    // to a byte without clamping.
    const float strength = std::clamp(brush.strength, 0.0f, 1.0f);
    const float cx = uv.x * width;
    const float cy = uv.y * height;
    const float half = diameter * 0.5f;
    // Texels whose centres lie inside the stamp square.
    const int x0 = std::max(0, static_cast<int>(std::ceil(cx - half - 0.5f)));
    const int x1 = std::min(width - 1, static_cast<int>(std::floor(cx + half - 0.5f)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(cy - half - 0.5f)));
    const int y1 = std::min(height - 1, static_cast<int>(std::floor(cy + half - 0.5f)));
    // Happens when the stamp is off the image, and also when a stamp under one texel wide falls
    // between two centres.
    if (x0 > x1 || y0 > y1) return false;

    const Texture* stamp = brush.brushTexture && brush.brushTexture->PixelCount() > 0 ? brush.brushTexture.get() : nullptr;
    const glm::vec4 c255 = glm::clamp(brush.color, glm::vec4(0), glm::vec4(1)) * 255.0f;
    const float inv = 1.0f / diameter;
    const int span = x1 - x0 + 1;
    // Weights of one row first (a tight loop the compiler vectorises), then the blend.
    thread_local std::vector<float> weights;
    // The buffer is kept per thread between calls, so a stamp no wider than earlier ones allocates
    // nothing. Take its pointer only after the resize, which may move the data.
    weights.resize(static_cast<size_t>(span));
    float* wrow = weights.data();
    for (int y = y0; y <= y1; ++y) {
        // Maps the row's centre to 0..1 across the whole stamp, not the clipped part, so a stamp
        // cut by the edge keeps its shape.
        const float t = (y + 0.5f - cy) * inv + 0.5f;
        if (stamp) {
            for (int i = 0; i < span; ++i) {
                const float s = (x0 + i + 0.5f - cx) * inv + 0.5f;
                wrow[i] = StampAlpha(*stamp, s, t) * strength;
            }
        } else {
            // Distance from the centre in texels; a one-texel ramp at the rim.
            const float dy = y + 0.5f - cy;
            const float dy2 = dy * dy;
            // With half at 32, the weight is 1 up to distance 31.5, 0.5 at 32 and 0 from 32.5 on.
            // The corners of the square get 0.
            const float rim = half + 0.5f;
            for (int i = 0; i < span; ++i) {
                const float dx = x0 + i + 0.5f - cx;
                const float m = rim - std::sqrt(dx * dx + dy2);
                wrow[i] = std::min(std::max(m, 0.0f), 1.0f) * strength;
            }
        }
        Color32* row = pixels + static_cast<size_t>(y) * width + x0;
        switch (mode) {
            case StampMode::Erase:
                // No skip is needed for weight 0: adding 0.5 and truncating gives back the same
                // byte.
                for (int i = 0; i < span; ++i) {
                    // Alpha only; the +0.5 rounds to the nearest byte.
                    row[i].a = static_cast<uint8_t>(row[i].a * (1.0f - wrow[i]) + 0.5f);
                }
                break;
            case StampMode::Restore: {
                // Uses the same offset as the target row, so `start` must have the same width and
                // layout.
                const Color32* o = start + static_cast<size_t>(y) * width + x0;
                for (int i = 0; i < span; ++i) {
                    const float w = wrow[i];
                    if (w <= 0) continue;
                    Color32& d = row[i];
                    d = {ToByte(d.r + (o[i].r - d.r) * w), ToByte(d.g + (o[i].g - d.g) * w),
                         ToByte(d.b + (o[i].b - d.b) * w), ToByte(d.a + (o[i].a - d.a) * w)};
                }
                break;
            }
            case StampMode::Blend:
                for (int i = 0; i < span; ++i) {
                    if (wrow[i] > 0) Blend(row[i], wrow[i], brush, c255);
                }
                break;
        }
    }
    return true;
}

}  // namespace platform
