// Shelf packing: glyphs go left to right on a shelf as tall as the tallest so far, shelves top down.
#include "platform/gl/GlyphAtlas.h"

#include <algorithm>

#include <GLES3/gl3.h>

#include "platform/ui/Font.h"

namespace platform {

namespace {
// Answers glyph requests from a map and, on a miss, rasterises the glyph and copies its coverage
// into a pixel buffer in main memory. GL sees new glyphs only when Texture() finds the dirty flag
// set and uploads the whole buffer, so a draw needs Texture() after its last Get(). When no shelf
// has room, Get() empties map and buffer together and places the glyph at the origin.
constexpr int kPadding = 1;  // keeps bilinear sampling from bleeding between neighbours
}

GlyphAtlas::GlyphAtlas() : m_Pixels(static_cast<size_t>(kSize) * kSize, 0) {
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 exists, and GL's default minifying filter expects mipmaps, without which the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlyphAtlas::~GlyphAtlas() { glDeleteTextures(1, &m_Texture); }

// Touches only the CPU side: the GL texture keeps its old contents until the next Texture().
void GlyphAtlas::Reset() {
    m_Glyphs.clear();
    std::fill(m_Pixels.begin(), m_Pixels.end(), 0);
    m_ShelfX = m_ShelfY = m_ShelfHeight = 0;
    m_Dirty = true;
    ++m_Resets;
}

GlyphAtlas::Glyph GlyphAtlas::Get(const Font& font, char32_t codePoint, int pixelSize) {
    // Clamped before the key is built, so requests for 300 and 256 share one entry.
    pixelSize = std::clamp(pixelSize, 1, 256);
    const Key key{&font, codePoint, pixelSize};
    if (auto it = m_Glyphs.find(key); it != m_Glyphs.end()) return it->second;

    Font::GlyphBitmap bitmap = font.Rasterize(static_cast<uint32_t>(codePoint), pixelSize);
    Glyph glyph;
    // A glyph that could not fit even an empty atlas stays `empty`; the widest accepted is 1023
    // pixels.
    if (bitmap.width > 0 && bitmap.height > 0 && bitmap.width + kPadding <= kSize && bitmap.height + kPadding <= kSize) {
        // With m_ShelfX 1000 and width 30, 1031 exceeds 1024, so a new shelf starts below the
        // tallest glyph plus padding.
        if (m_ShelfX + bitmap.width + kPadding > kSize) {
            m_ShelfY += m_ShelfHeight + kPadding;
            m_ShelfX = 0;
            m_ShelfHeight = 0;
        }
        // Checked after the shelf break, against the final row. Reset() zeroes the shelf position,
        // so x and y must be read after it.
        if (m_ShelfY + bitmap.height + kPadding > kSize) {
            Reset();
        }
        const int x = m_ShelfX, y = m_ShelfY;
        for (int row = 0; row < bitmap.height; ++row)
            std::copy_n(bitmap.coverage.begin() + static_cast<ptrdiff_t>(row) * bitmap.width, bitmap.width,
                        m_Pixels.begin() + static_cast<ptrdiff_t>(y + row) * kSize + x);
        m_ShelfX += bitmap.width + kPadding;
        m_ShelfHeight = std::max(m_ShelfHeight, bitmap.height);
        m_Dirty = true;
        glyph.empty = false;
        glyph.width = bitmap.width;
        glyph.height = bitmap.height;
        glyph.left = bitmap.left;
        glyph.top = bitmap.top;
        glyph.uvTopLeft = glm::vec2(x, y) / static_cast<float>(kSize);
        glyph.uvBottomRight = glm::vec2(x + bitmap.width, y + bitmap.height) / static_cast<float>(kSize);
    }
    // Empty glyphs are stored too, so a space is rasterised once. Inserting after a possible
    // Reset() keeps this entry in the new map.
    return m_Glyphs.emplace(key, glyph).first->second;
}

unsigned GlyphAtlas::Texture() {
    if (m_Dirty) {
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        // Rows are tightly packed bytes; GL's default alignment of 4 is restored afterwards for
        // other uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RED, GL_UNSIGNED_BYTE, m_Pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        m_Dirty = false;
    }
    return m_Texture;
}

}  // namespace platform
