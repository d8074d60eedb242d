// Copies and resampling blits between images.
#include "platform/render/Graphics.h"

#include <cstring>

namespace platform {

void Graphics::Blit(const Texture& source, RenderTexture* dest, glm::vec2 scale, glm::vec2 offset) {
    if (!dest || dest->PixelCount() == 0) return;
    // Reading and writing one image would smear the resample; a copy onto itself changes nothing.
    if (static_cast<const Texture*>(dest) == &source) return;
    // The comparison is exact, so the slightest scale or offset takes the resampling path. The
    // straight copy moves raw bytes and avoids the round trip through float colours.
    const bool identity = scale == glm::vec2(1, 1) && offset == glm::vec2(0, 0);
    if (identity && source.width() == dest->width() && source.height() == dest->height()) {
        std::memcpy(dest->MutableRawPixels(), source.RawPixels(), source.PixelCount() * sizeof(Color32));
        dest->MarkChanged();
        return;
    }
    const int w = dest->width();
    const int h = dest->height();
    Color32* out = dest->MutableRawPixels();
    for (int y = 0; y < h; ++y) {
        // The half texel samples at pixel centres: with h = 4 the rows read v = 0.125, 0.375,
        // 0.625 and 0.875. A scale.y of -1 with an offset.y of 1 reverses that order and flips the
        // image.
        float v = (y + 0.5f) / h * scale.y + offset.y;
        for (int x = 0; x < w; ++x) {
            float u = (x + 0.5f) / w * scale.x + offset.x;
            out[static_cast<size_t>(x) + static_cast<size_t>(y) * w] = Color32::FromColor(source.Sample(u, v));
        }
    }
    dest->MarkChanged();
}

bool Graphics::CopyTexture(const Texture& source, Texture& dest) {
    if (source.width() != dest.width() || source.height() != dest.height()) return false;
    if (&source == &dest) return true;
    // An empty image may have no pixel buffer, and memcpy must not get a null pointer even for
    // zero bytes.
    if (source.PixelCount() > 0) {
        std::memcpy(dest.MutableRawPixels(), source.RawPixels(), source.PixelCount() * sizeof(Color32));
    }
    dest.MarkChanged();
    return true;
}

}  // namespace platform
