// Texture storage and sampling.
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Stores an image as one flat pixel array and reads colours from it by texture coordinate. Each
// resize clears the pixels and raises the update count, which tells readers to refresh. Sample
// scales the coordinate to texels, passes each index through WrapIndex so that it falls inside the
// array, then returns one texel or blends four.
Texture::Texture(int width, int height) { ResizeStorage(width, height); }

void Texture::ResizeStorage(int width, int height) {
    m_Width = std::max(0, width);
    m_Height = std::max(0, height);
    m_Pixels.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height), Color32{});
    MarkChanged();
}

namespace {

int WrapIndex(int i, int n, TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp:
            return std::clamp(i, 0, n - 1);
        case TextureWrapMode::Mirror: {
            // The pattern repeats every 2n texels, the second half reversed. For n = 4, index 4
            // gives 3, and -1 becomes 7 and then 0.
            int period = 2 * n;
            int m = ((i % period) + period) % period;
            return m < n ? m : period - 1 - m;
        }
        case TextureWrapMode::Repeat:
        default:
            // The remainder of a negative number is negative in C++, so n is added: for n = 4, -1
            // gives 3.
            return ((i % n) + n) % n;
    }
}

}  // namespace

glm::vec4 Texture::Sample(float u, float v, FilterMode filter) const {
    if (m_Width == 0 || m_Height == 0) return {0, 0, 0, 0};
    if (!std::isfinite(u) || !std::isfinite(v)) return {0, 0, 0, 0};
    if (filter == FilterMode::Point) {
        int x = WrapIndex(static_cast<int>(std::floor(u * m_Width)), m_Width, wrapMode);
        int y = WrapIndex(static_cast<int>(std::floor(v * m_Height)), m_Height, wrapMode);
        return m_Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * m_Width].ToColor();
    }
    // Texel centres sit at (i + 0.5) / size.
    float fx = u * m_Width - 0.5f;
    float fy = v * m_Height - 0.5f;
    // With width 4, u = 0.5 gives fx = 1.5: texels 1 and 2, half each. At u = 0, fx is -0.5, so
    // Repeat blends texels 3 and 0.
    float x0f = std::floor(fx);
    float y0f = std::floor(fy);
    float tx = fx - x0f;
    float ty = fy - y0f;
    int x0 = WrapIndex(static_cast<int>(x0f), m_Width, wrapMode);
    int x1 = WrapIndex(static_cast<int>(x0f) + 1, m_Width, wrapMode);
    int y0 = WrapIndex(static_cast<int>(y0f), m_Height, wrapMode);
    int y1 = WrapIndex(static_cast<int>(y0f) + 1, m_Height, wrapMode);
    auto at = [&](int x, int y) { return m_Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * m_Width].ToColor(); };
    glm::vec4 bottom = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
    glm::vec4 top = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
    return bottom * (1 - ty) + top * ty;
}

}  // namespace platform
