// The base of every image the renderer samples: 2D textures and render targets. Pixels live in
// memory as packed 8-bit RGBA rows, bottom row first (index = x + y * width); the GL backend uploads
// them when `updateCount()` changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Color32.h"
#include "platform/resources/Asset.h"

namespace platform {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
};

class Texture : public Asset {
public:
    Texture(int width, int height);
    ~Texture() override = default;

    int width() const { return m_Width; }
    int height() const { return m_Height; }

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    // The image as the renderer sees it. Writers of the image call MarkChanged so that the backend
    // (and anything caching a copy) knows to refresh.
    const Color32* RawPixels() const { return m_Pixels.data(); }
    Color32* MutableRawPixels() { return m_Pixels.data(); }
    size_t PixelCount() const { return m_Pixels.size(); }
    uint64_t updateCount() const { return m_UpdateCount; }
    void MarkChanged() { ++m_UpdateCount; }

    // The texel under texture coordinate (u, v), wrapped or clamped by `wrapMode`, sampled by
    // `filterMode` (bilinear for Trilinear: there are no mip levels on the CPU side).
    glm::vec4 Sample(float u, float v) const { return Sample(u, v, filterMode); }
    glm::vec4 Sample(float u, float v, FilterMode filter) const;

protected:
    // Resizes the image; the content becomes transparent black.
    void ResizeStorage(int width, int height);

    int m_Width = 0;
    int m_Height = 0;
    std::vector<Color32> m_Pixels;
    uint64_t m_UpdateCount = 0;
};

}  // namespace platform
