// Font metrics through FreeType, with an approximate fallback.
#include "platform/ui/Font.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

#ifdef SALON_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace platform {

namespace {

bool IsWide(uint32_t cp) {
    // CJK, Hangul, full-width forms: about one em wide in any font that has them.
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6);
}

// Widths are in em. They serve fonts without a face, and also real fonts when a glyph can't be
// loaded. The tests run from the most specific to the general, and anything unmatched gets 0.6. A
// digit at size 20 measures 0.636 * 20 = 12.72 pixels.
float ApproximateAdvance(uint32_t cp) {
    if (cp == ' ') return 0.318f;
    if (IsWide(cp)) return 1.0f;
    if (cp >= '0' && cp <= '9') return 0.636f;
    return 0.6f;
}

}  // namespace

// The order of the list is the priority: the environment variable, then the content root, then the
// system folders. A SALON_FONT that names no regular file is passed over without a message and the
// search goes on.
std::string Font::FindDefaultFile() {
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("SALON_FONT"); env && *env) candidates.emplace_back(env);
    if (!Resources::ContentRoot().empty()) candidates.push_back(Resources::ContentRoot() + "/Fonts/DejaVuSans.ttf");
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu",
                            "/usr/share/fonts/truetype", "/usr/local/share/fonts", "/usr/share/fonts"})
        candidates.push_back(std::string(dir) + "/DejaVuSans.ttf");
    // With an error_code the file test returns false for a path it can't examine, where the other
    // overload would throw.
    std::error_code ec;
    for (const std::string& c : candidates)
        if (std::filesystem::is_regular_file(c, ec)) return c;
    return {};
}

// The constructor is private, so std::make_shared can't reach it and the object is made with new.
std::shared_ptr<Font> Font::Approximate() { return std::shared_ptr<Font>(new Font()); }

std::shared_ptr<Font> Font::Default() {
    static std::mutex mutex;
    static std::shared_ptr<Font> font;
    // Held through the search and the load, so that threads asking at the same time wait and then
    // share one font.
    std::lock_guard lock(mutex);
    if (font) return font;
    std::string file = FindDefaultFile();
    if (!file.empty()) font = FromFile(file);
    // Reached both when no file was found and when FromFile refused the one found. Keeping the
    // approximate font in the static means the search and the warning aren't repeated, so a font
    // installed later goes unnoticed until the next run.
    if (!font) {
        Log::Warning("Font: DejaVuSans.ttf not found (install fonts-dejavu-core or set SALON_FONT); text is "
                     "measured with an approximate metric");
        font = Approximate();
    }
    return font;
}

std::shared_ptr<Font> Font::FromFile(const std::string& file) {
#ifdef SALON_HAVE_FREETYPE
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        Log::Warning("Font: FreeType could not start");
        return nullptr;
    }
    FT_Face face = nullptr;
    // A face can open and still report zero units per em, which would make the divisions below
    // meaningless. In that case the face exists and has to be released along with the library.
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0 || !face->units_per_EM) {
        Log::Warning("Font: cannot read font file " + file);
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
        return nullptr;
    }
    // From here the Font owns both handles and its destructor releases them.
    std::shared_ptr<Font> font(new Font());
    font->m_File = file;
    font->m_Library = library;
    font->m_Face = face;
    font->m_UnitsPerEm = static_cast<float>(face->units_per_EM);
    // Stored in em so that one multiplication gives any size. A height of 2384 with 2048 units per
    // em becomes 1.164, or about 23.3 pixels at size 20.
    font->m_Height = static_cast<float>(face->height) / font->m_UnitsPerEm;
    font->m_Ascender = static_cast<float>(face->ascender) / font->m_UnitsPerEm;
    font->m_HasKerning = FT_HAS_KERNING(face);
    return font;
#else
    Log::Warning("Font: built without FreeType, cannot read " + file);
    return nullptr;
#endif
}

Font::~Font() {
#ifdef SALON_HAVE_FREETYPE
    // The face goes first, because closing the library also destroys the faces still open in it.
    if (m_Face) FT_Done_Face(static_cast<FT_Face>(m_Face));
    if (m_Library) FT_Done_FreeType(static_cast<FT_Library>(m_Library));
#endif
}

// The cache holds em values keyed by code point alone, so one entry serves every size and FreeType
// is asked once per code point.
float Font::Advance(uint32_t codePoint, float size) const {
    auto it = m_Advances.find(codePoint);
    if (it != m_Advances.end()) return it->second * size;
    // This estimate stands when there is no face, when loading fails, or when the font lacks a
    // wide character: that one keeps 1 em and doesn't take the width of the missing-glyph box.
    float em = ApproximateAdvance(codePoint);
#ifdef SALON_HAVE_FREETYPE
    if (m_Face) {
        // Unscaled outlines: advances in font units, exact for any size and free of hinting.
        FT_Face face = static_cast<FT_Face>(m_Face);
        FT_UInt glyph = FT_Get_Char_Index(face, codePoint);
        if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0)
            em = static_cast<float>(face->glyph->advance.x) / m_UnitsPerEm;
        else if (glyph == 0 && !IsWide(codePoint) && FT_Load_Glyph(face, 0, FT_LOAD_NO_SCALE) == 0)
            em = static_cast<float>(face->glyph->advance.x) / m_UnitsPerEm;  // the missing-glyph box
    }
#endif
    m_Advances.emplace(codePoint, em);
    return em * size;
}

Font::GlyphBitmap Font::Rasterize(uint32_t codePoint, int pixelSize) const {
    GlyphBitmap out;
    // Filled before the early returns, so that a glyph with no image still moves the pen. It is
    // the same unhinted advance MeasureLine adds up, so drawing and layout agree.
    out.advance = Advance(codePoint, static_cast<float>(pixelSize));
#ifdef SALON_HAVE_FREETYPE
    if (!m_Face || pixelSize <= 0) return out;
    FT_Face face = static_cast<FT_Face>(m_Face);
    FT_UInt glyph = FT_Get_Char_Index(face, codePoint);
    // A width of 0 means the same as the height. The size set here stays on the face, but Advance
    // and MeasureLine read unscaled values and aren't affected by it.
    if (glyph == 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0 ||
        FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0)
        return out;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // The copy below takes one byte per pixel, which holds for the gray mode only; a monochrome
    // bitmap packs eight pixels in a byte.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int row = 0; row < out.height; ++row) {
        // Source rows are pitch bytes apart, which can be more than the width, while the coverage
        // rows are packed without gaps.
        const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        std::copy(src, src + out.width, out.coverage.begin() + static_cast<ptrdiff_t>(row) * out.width);
    }
#endif
    return out;
}

float Font::LineHeight(float size) const { return m_Height * size; }

float Font::Ascent(float size) const { return m_Ascender * size; }

float Font::MeasureLine(std::u32string_view line, float size) const {
    float width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        width += Advance(line[i], size);
#ifdef SALON_HAVE_FREETYPE
        // Kerning belongs to a pair, so the last character adds none. The flag is set only by
        // FromFile, which also sets the face, so the face isn't null here. Pairs with a missing
        // glyph are skipped.
        if (m_HasKerning && i + 1 < line.size()) {
            FT_Face face = static_cast<FT_Face>(m_Face);
            FT_Vector kern{0, 0};
            FT_UInt a = FT_Get_Char_Index(face, line[i]), b = FT_Get_Char_Index(face, line[i + 1]);
            if (a && b && FT_Get_Kerning(face, a, b, FT_KERNING_UNSCALED, &kern) == 0)
                width += static_cast<float>(kern.x) / m_UnitsPerEm * size;
        }
#endif
    }
    return width;
}

std::u32string Font::DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the number of continuation bytes, and -1 marks a byte that can't
        // start a sequence.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        bool ok = extra >= 0 && i + extra < text.size();
        // The mask keeps the payload bits of the lead byte. For E2 82 AC, extra is 2 and the mask
        // 0x0F leaves 2; the next bytes make it 0x82 and then 0x20AC.
        uint32_t cp = ok ? (extra == 0 ? c : (c & (0x3F >> extra))) : 0;
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        // Only one byte is skipped, so decoding picks up again at the next possible lead byte. A
        // text ending in E2 82 yields two U+FFFD.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace platform
