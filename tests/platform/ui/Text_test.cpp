// Text measured with the real font: advances, wrapping, alignment; UTF-8 decoding.
#include <gtest/gtest.h>

#include "UITestScene.h"

using namespace platform;
using uitest::UITestScene;

TEST(FontTest, DefaultFontIsDejaVuSansWhenInstalled) {
    std::string file = Font::FindDefaultFile();
    if (file.empty()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    auto font = Font::Default();
    ASSERT_TRUE(font->IsReal());
    EXPECT_NE(font->file().find("DejaVuSans.ttf"), std::string::npos);
    // DejaVu Sans: 2048 units per em, digits 1303 units wide, line height 2384 units.
    EXPECT_NEAR(font->Advance('0', 2048), 1303, 0.5);
    // At size 2048, equal to the units per em, the scale is 1 and the results come out directly in
    // font units.
    EXPECT_NEAR(font->LineHeight(2048), 2384, 0.5);
    EXPECT_LT(font->MeasureLine(U"iiii", 20), font->MeasureLine(U"WWWW", 20));
}

TEST(FontTest, GlyphsRasterizeForAnAtlas) {
    auto font = Font::Default();
    if (!font->IsReal()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    Font::GlyphBitmap a = font->Rasterize('A', 32);
    ASSERT_GT(a.width, 10);
    ASSERT_GT(a.height, 15);
    // One coverage value for each pixel, with no padding between rows.
    EXPECT_EQ(a.coverage.size(), static_cast<size_t>(a.width * a.height));
    // The top is measured upwards from the baseline, so for a letter with nothing below the
    // baseline it is close to the bitmap's height.
    EXPECT_NEAR(a.top, a.height, 2);  // a capital sits on the baseline
    int inked = 0;
    for (uint8_t v : a.coverage) inked += v > 128;
    EXPECT_GT(inked, 20);
    EXPECT_FLOAT_EQ(a.advance, font->Advance('A', 32));
    Font::GlyphBitmap space = font->Rasterize(' ', 32);
    // A space has no pixels at all but must still move the pen forward.
    EXPECT_EQ(space.width * space.height, 0);
    EXPECT_GT(space.advance, 0);
    // The unscaled advances the layout uses stay valid after a sized rasterization.
    EXPECT_NEAR(font->Advance('0', 2048), 1303, 0.5);
}

// This metric works without a font file, so the test has no skip.
TEST(FontTest, ApproximateMetricStillMeasures) {
    auto font = Font::Approximate();
    EXPECT_FALSE(font->IsReal());
    EXPECT_GT(font->MeasureLine(U"abc", 20), 0);
    EXPECT_FLOAT_EQ(font->Advance(U'\u4E2D', 20), 20);  // CJK: one em
}

TEST(FontTest, Utf8Decoding) {
    struct Case {
        const char* name;
        std::string in;
        std::u32string out;
    };
    // In "truncated", E4 announces three bytes but only two are there, and each of them becomes
    // its own U+FFFD. In "stray continuation" the lone 80 costs one replacement, and decoding goes
    // on with the z.
    const Case cases[] = {
        {"ascii", "CC", U"CC"},
        {"two bytes", "\xC3\xA9", U"\u00E9"},
        {"three bytes", "\xE4\xB8\xAD\xE6\x96\x87", U"\u4E2D\u6587"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"truncated", "a\xE4\xB8", U"a\uFFFD\uFFFD"},
        {"stray continuation", "\x80z", U"\uFFFDz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Font::DecodeUtf8(c.in), c.out);
    }
}

class TextTest : public UITestScene {};

TEST_F(TextTest, PreferredSizeAndWrapping) {
    GameObject* object = Make("label", {100, 200});
    auto* text = object->AddComponent<Text>();
    text->fontSize = 20;
    text->SetText("0.50CC");
    const Font& f = *text->font();
    EXPECT_NEAR(text->preferredWidth(), f.MeasureLine(U"0.50CC", 20), 1e-3);
    EXPECT_NEAR(text->preferredHeight(), f.LineHeight(20), 1e-3);

    text->SetText("one two three four");
    auto lines = text->Lines();
    ASSERT_GT(lines.size(), 1u);
    for (const auto& line : lines) {
        // The label is 100 wide, and each wrapped line has to fit into that, with a small
        // allowance for rounding.
        EXPECT_LE(f.MeasureLine(line, 20), 100.0f + 1e-3);
        EXPECT_FALSE(line.empty());
    }
    // Overflow turns off wrapping by width only; a line break in the text still starts a new line,
    // as the next text shows.
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(text->Lines().size(), 1u);
    text->SetText("a\nb");
    EXPECT_EQ(text->Lines().size(), 2u);
}

TEST_F(TextTest, AlignmentPlacesTheLineInTheRectangle) {
    GameObject* object = Make("label", {400, 100});
    auto* text = object->AddComponent<Text>();
    text->fontSize = 30;
    text->SetText("$42");
    float width = text->preferredWidth();
    struct Case {
        TextAnchor anchor;
        float left;
    };
    // Glyph positions are relative to the centre of the 400 wide rectangle, so its edges are at
    // -200 and 200. Right alignment starts the line at 200 minus its width.
    const Case cases[] = {{TextAnchor::MiddleLeft, -200}, {TextAnchor::MiddleCenter, -width / 2},
                          {TextAnchor::UpperRight, 200 - width}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        text->alignment = c.anchor;
        auto glyphs = text->Layout();
        // One glyph for each character of "$42", so the first and last glyphs mark the ends of the
        // line.
        ASSERT_EQ(glyphs.size(), 3u);
        EXPECT_NEAR(glyphs.front().min.x, c.left, 1e-3);
        EXPECT_NEAR(glyphs.back().max.x, c.left + width, 0.5);
    }
}
