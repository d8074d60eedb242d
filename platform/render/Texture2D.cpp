// 2D textures: pixel access, read-back from the active render target.
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/render/RenderTexture.h"

namespace platform {

// Gives pixel-level access to the stored image and copies rectangles out of the active render
// target. The reading methods first pass CheckReadable, while the writing ones work whatever the
// flag says. Writes change only the pixel array; Apply then raises the update count, so a batch of
// writes needs one Apply at its end. Reinitialize raises the count by itself through the storage
// resize.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : Texture(width, height), m_Format(format), m_MipChain(mipChain), m_Linear(linear) {}

bool Texture2D::CheckReadable() const {
    if (m_Readable) return true;
    Log::Error("Texture '" + name + "' is not readable: make a readable copy through a render target");
    return false;
}

glm::vec4 Texture2D::GetPixel(int x, int y) const {
    // The size test keeps the wrapping below from dividing by zero on an empty texture.
    if (!CheckReadable() || m_Width == 0 || m_Height == 0) return {0, 0, 0, 0};
    auto wrap = [this](int i, int n) {
        if (wrapMode == TextureWrapMode::Clamp) return std::clamp(i, 0, n - 1);
        if (wrapMode == TextureWrapMode::Mirror) {
            int period = 2 * n;
            int m = ((i % period) + period) % period;
            return m < n ? m : period - 1 - m;
        }
        return ((i % n) + n) % n;
    };
    x = wrap(x, m_Width);
    y = wrap(y, m_Height);
    return m_Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * m_Width].ToColor();
}

glm::vec4 Texture2D::GetPixelBilinear(float u, float v) const {
    if (!CheckReadable()) return {0, 0, 0, 0};
    // Asks for bilinear explicitly, so the texture's own filterMode has no effect here.
    return Sample(u, v, FilterMode::Bilinear);
}

std::vector<glm::vec4> Texture2D::GetPixels() const {
    if (!CheckReadable()) return {};
    std::vector<glm::vec4> out(m_Pixels.size());
    for (size_t i = 0; i < m_Pixels.size(); ++i) out[i] = m_Pixels[i].ToColor();
    return out;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    if (!CheckReadable()) return {};
    return m_Pixels;
}

void Texture2D::SetPixel(int x, int y, const glm::vec4& color) { SetPixel32(x, y, Color32::FromColor(color)); }

void Texture2D::SetPixel32(int x, int y, Color32 color) {
    // Unlike GetPixel, coordinates are not wrapped: a write at x = -1 is dropped instead of
    // landing on the opposite edge.
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
    m_Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * m_Width] = color;
}

void Texture2D::SetPixels(std::span<const glm::vec4> colors) {
    if (colors.size() != m_Pixels.size()) {
        Log::Error("Texture '" + name + "': SetPixels needs " + std::to_string(m_Pixels.size()) + " colours, got " +
                   std::to_string(colors.size()));
        return;
    }
    for (size_t i = 0; i < colors.size(); ++i) m_Pixels[i] = Color32::FromColor(colors[i]);
}

void Texture2D::SetPixels32(std::span<const Color32> colors) {
    if (colors.size() != m_Pixels.size()) {
        Log::Error("Texture '" + name + "': SetPixels32 needs " + std::to_string(m_Pixels.size()) + " colours, got " +
                   std::to_string(colors.size()));
        return;
    }
    std::copy(colors.begin(), colors.end(), m_Pixels.begin());
}

bool Texture2D::LoadRawTextureData(std::span<const uint8_t> bytes) {
    // The bytes are copied as they are, so they must already be in Color32's layout; a 2x2 texture
    // takes 16 of them. The declared format plays no part.
    if (bytes.size() != m_Pixels.size() * sizeof(Color32)) {
        Log::Error("Texture '" + name + "': raw data of " + std::to_string(bytes.size()) + " bytes does not fit " +
                   std::to_string(m_Width) + "x" + std::to_string(m_Height) + " RGBA");
        return false;
    }
    // An empty span may hold a null pointer, which memcpy does not accept even for zero bytes.
    if (!bytes.empty()) std::memcpy(m_Pixels.data(), bytes.data(), bytes.size());
    return true;
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
    MarkChanged();
    if (makeNoLongerReadable) m_Readable = false;
}

void Texture2D::ReadPixels(const RectInt& source, int destX, int destY, bool /*recalculateMipMaps*/) {
    std::shared_ptr<RenderTexture> target = RenderTexture::active();
    if (!target) {
        Log::Error("Texture '" + name + "': ReadPixels with no active render target");
        return;
    }
    // Clip the source to the target and the destination to this texture, keeping them aligned.
    int sx = source.x, sy = source.y, w = source.width, h = source.height;
    int dx = destX, dy = destY;
    // Cutting columns off the left of the source moves the destination right by as many. With
    // source x = -2, width 10 and destX = 0, this gives w = 8, dx = 2 and sx = 0.
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    // The same in the other direction, run second because the source clip may already have raised
    // dx. With dx = -3, sx = 0 and w = 10, this leaves w = 7, sx = 3 and dx = 0. It can only raise
    // sx, so both starts are now non-negative.
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    // Trims the far edges. A rectangle wholly outside either image ends with a width or height of
    // zero or less and copies nothing.
    w = std::min({w, target->width() - sx, m_Width - dx});
    h = std::min({h, target->height() - sy, m_Height - dy});
    if (w <= 0 || h <= 0) return;
    const Color32* src = target->RawPixels();
    const int srcStride = target->width();
    // Rows follow one another without gaps only when the copied width equals both strides;
    // otherwise one large copy would run across row boundaries.
    if (w == m_Width && w == srcStride && sx == 0 && dx == 0) {
        // Whole rows on both sides: one block copy.
        std::memcpy(m_Pixels.data() + static_cast<size_t>(dy) * m_Width, src + static_cast<size_t>(sy) * srcStride,
                    static_cast<size_t>(w) * h * sizeof(Color32));
        return;
    }
    for (int row = 0; row < h; ++row) {
        std::memcpy(m_Pixels.data() + static_cast<size_t>(dy + row) * m_Width + dx,
                    src + static_cast<size_t>(sy + row) * srcStride + sx, static_cast<size_t>(w) * sizeof(Color32));
    }
}

bool Texture2D::Reinitialize(int width, int height) {
    // Refuses an empty size before touching the storage, so on false the old pixels and size
    // remain.
    if (width <= 0 || height <= 0) return false;
    ResizeStorage(width, height);
    return true;
}

}  // namespace platform
