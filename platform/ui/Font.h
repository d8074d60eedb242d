// Font metrics for laying out text labels: advances and line heights from a TrueType font read
// with FreeType (DejaVu Sans by default), so a renderer can draw what the layout measured.
//
// The default font is looked up in $SALON_FONT, the content root's Fonts/ folder and the usual system
// font folders. When none is found (or FreeType is missing from the build) an approximate metric is
// used and a warning is logged once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class Font {
public:
    // The shared default font (DejaVu Sans), loaded on first use.
    static std::shared_ptr<Font> Default();
    // A font file; null (and a warning) when it cannot be read.
    static std::shared_ptr<Font> FromFile(const std::string& file);
    // A font with the approximate metric only.
    static std::shared_ptr<Font> Approximate();
    // The file the default font search would pick, empty when none exists.
    static std::string FindDefaultFile();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Whether the metrics come from a real font file.
    bool IsReal() const { return m_Face != nullptr; }
    const std::string& file() const { return m_File; }

    // Horizontal advance of one code point at `size` pixels per em.
    float Advance(uint32_t codePoint, float size) const;
    // Distance between baselines, and the ascent above the baseline, at `size`.
    float LineHeight(float size) const;
    float Ascent(float size) const;
    // Width of one line (no line breaks expected) at `size`, kerning included.
    float MeasureLine(std::u32string_view line, float size) const;

    // One glyph as an 8-bit coverage image for a renderer's glyph atlas: rows top first, `left` and
    // `top` the offsets of the image from the pen position on the baseline (top is up), `advance`
    // the pen move. Empty (zero-sized) for spaces, missing glyphs and the approximate metric.
    struct GlyphBitmap {
        int width = 0, height = 0;
        int left = 0, top = 0;
        float advance = 0.0f;
        std::vector<uint8_t> coverage;  // width * height
    };
    GlyphBitmap Rasterize(uint32_t codePoint, int pixelSize) const;

    // UTF-8 to code points; malformed bytes become U+FFFD.
    static std::u32string DecodeUtf8(std::string_view text);

private:
    Font() = default;

    std::string m_File;
    void* m_Library = nullptr;  // FT_Library
    void* m_Face = nullptr;     // FT_Face
    float m_UnitsPerEm = 1.0f;
    float m_Height = 1.164f;  // in em, DejaVu Sans's line height for the approximate metric
    float m_Ascender = 0.928f;
    bool m_HasKerning = false;
    mutable std::unordered_map<uint32_t, float> m_Advances;  // in em
};

}  // namespace platform
