// Glyphs of the UI fonts rasterised on demand into one 8-bit coverage texture, packed in shelves.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <glm/vec2.hpp>

namespace platform {

class Font;

// Needs a current GL context, which must outlive it. Main thread only.
class GlyphAtlas {
public:
    static constexpr int kSize = 1024;

    // One glyph at one pixel size: its place in the atlas (uv, top row first) and its metrics in
    // pixels relative to the pen on the baseline.
    struct Glyph {
        bool empty = true;  // spaces, missing glyphs: nothing to draw
        glm::vec2 uvTopLeft{0.0f}, uvBottomRight{0.0f};
        int width = 0, height = 0, left = 0, top = 0;
    };

    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph (a copy), rasterised now if it is new. When the atlas is full it is emptied and
    // refilled from this glyph on, which makes earlier copies stale: a caller that keeps glyphs
    // across calls compares resets() before and after.
    Glyph Get(const Font& font, char32_t codePoint, int pixelSize);
    // The GL texture (single red channel holding coverage); uploads pending glyphs first.
    unsigned Texture();
    size_t glyphCount() const { return m_Glyphs.size(); }
    int resets() const { return m_Resets; }

private:
    using Key = std::tuple<const Font*, char32_t, int>;
    void Reset();

    std::map<Key, Glyph> m_Glyphs;
    std::vector<uint8_t> m_Pixels;  // kSize * kSize, row 0 at the top
    unsigned m_Texture = 0;
    bool m_Dirty = true;
    int m_ShelfX = 0, m_ShelfY = 0, m_ShelfHeight = 0;
    int m_Resets = 0;
};

}  // namespace platform
