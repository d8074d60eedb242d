// An ordinary 2D texture: 8-bit RGBA pixels with a CPU-readable flag.
#pragma once

#include <span>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/render/Texture.h"

namespace platform {

enum class TextureFormat { RGBA32, ARGB32, RGB24, Alpha8 };

// Every format is stored as RGBA bytes; `format()` is kept for callers and the GL backend.
//
// Reading pixels (GetPixel, GetPixels, GetPixels32, GetPixelBilinear) needs `isReadable()`: a texture
// that is not readable logs an error naming it and gives transparent black (or an empty list), as
// its pixels would only be on the GPU. Make a readable copy through a render target for those.
// Writes are allowed on any texture; they reach the renderer at Apply.
class Texture2D : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true,
              bool linear = false);

    TextureFormat format() const { return m_Format; }
    bool isReadable() const { return m_Readable; }
    void SetReadable(bool readable) { m_Readable = readable; }
    bool mipChain() const { return m_MipChain; }

    // Pixel coordinates outside the image wrap or clamp by `wrapMode`.
    glm::vec4 GetPixel(int x, int y) const;
    glm::vec4 GetPixelBilinear(float u, float v) const;
    // Row after row, bottom first: index = x + y * width.
    std::vector<glm::vec4> GetPixels() const;
    std::vector<Color32> GetPixels32() const;

    // Writes outside the image are ignored. The list setters need exactly width * height entries
    // (a list of another length is logged and ignored).
    void SetPixel(int x, int y, const glm::vec4& color);
    void SetPixel32(int x, int y, Color32 color);
    void SetPixels(std::span<const glm::vec4> colors);
    void SetPixels32(std::span<const Color32> colors);
    // Raw RGBA bytes, width * height * 4 of them.
    bool LoadRawTextureData(std::span<const uint8_t> bytes);

    // Makes written pixels visible to the renderer. `makeNoLongerReadable` drops CPU readability.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    // Copies the rectangle `source` of the active render target into this texture at (destX, destY)
    // (clipped to both). Logs an error and copies nothing when no target is active. Call Apply after.
    void ReadPixels(const RectInt& source, int destX, int destY, bool recalculateMipMaps = true);

    // Changes the size; the content becomes transparent black.
    bool Reinitialize(int width, int height);

    // Whether the colour values are linear (read and written without sRGB conversion).
    bool linear() const { return m_Linear; }

private:
    bool CheckReadable() const;

    TextureFormat m_Format;
    bool m_MipChain;
    bool m_Linear;
    bool m_Readable = true;
};

}  // namespace platform
