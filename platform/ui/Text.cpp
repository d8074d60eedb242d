// Text: measuring, wrapping and placing glyphs.
#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// Turns a string into lines and then into glyph boxes inside the label's rectangle. SplitLines
// does the breaking for all callers: Lines passes the rectangle's width when wrapping is on, while
// the preferred sizes pass 0, which means no wrapping. Layout stacks the lines downward from a top
// edge set by the alignment, and PopulateMesh makes a quad from each box that isn't a space. Only
// the default font is remembered between calls; lines and boxes are worked out again each time.
const std::shared_ptr<Font>& Text::font() const {
    if (!m_Font) m_Font = Font::Default();
    return m_Font;
}

std::vector<std::u32string> Text::SplitLines(float wrapWidth) const {
    std::u32string all = Font::DecodeUtf8(m_Text);
    std::vector<std::u32string> lines;
    const Font& f = *font();
    float size = static_cast<float>(fontSize);
    std::u32string current;
    auto flushWrapped = [&](std::u32string paragraph) {
        if (wrapWidth <= 0 || f.MeasureLine(paragraph, size) <= wrapWidth) {
            lines.push_back(std::move(paragraph));
            return;
        }
        // Greedy: break at the last space that fits, else mid-word (long words, CJK text).
        while (!paragraph.empty()) {
            size_t fit = 0;
            float width = 0;
            while (fit < paragraph.size() && width + f.Advance(paragraph[fit], size) <= wrapWidth) {
                width += f.Advance(paragraph[fit], size);
                ++fit;
            }
            if (fit == paragraph.size()) {
                lines.push_back(paragraph);
                break;
            }
            // The search includes index fit, so a space that itself no longer fits can still be
            // the break. With advances of 10 and a width of 25, "ab cd" has fit = 2, the space at
            // 2 is the cut, and the lines are "ab" and "cd" with the space dropped.
            size_t cut = paragraph.rfind(U' ', fit);
            size_t next;
            if (cut != std::u32string::npos && cut > 0) {
                next = cut + 1;
            } else {
                // Taking at least one character keeps the loop moving when even the first is wider
                // than the wrap width.
                cut = std::max<size_t>(fit, 1);
                next = cut;
            }
            lines.push_back(paragraph.substr(0, cut));
            paragraph.erase(0, next);
        }
    };
    for (char32_t c : all) {
        if (c == U'\n') {
            flushWrapped(std::move(current));
            current.clear();
        } else if (c != U'\r') {
            current.push_back(c);
        }
    }
    flushWrapped(std::move(current));
    return lines;
}

std::vector<std::u32string> Text::Lines() const {
    float wrap = 0;
    if (horizontalOverflow == HorizontalWrapMode::Wrap)
        if (RectTransform* rt = rectTransform()) wrap = rt->rect().width;
    return SplitLines(wrap);
}

float Text::preferredWidth() const {
    float widest = 0;
    for (const std::u32string& line : SplitLines(0))
        widest = std::max(widest, font()->MeasureLine(line, static_cast<float>(fontSize)));
    return widest;
}

float Text::preferredHeight() const {
    // SplitLines(0) gives one empty line for an empty string, so empty text is handled apart to
    // need no height.
    size_t count = m_Text.empty() ? 0 : SplitLines(0).size();
    if (count == 0) return 0;
    float size = static_cast<float>(fontSize);
    // Spacing applies between lines only: 3 lines of height 20 at spacing 1.5 need 20 * (1 + 2 *
    // 1.5) = 80.
    return font()->LineHeight(size) * (1.0f + (static_cast<float>(count) - 1.0f) * lineSpacing);
}

std::vector<TextGlyph> Text::Layout() const {
    std::vector<TextGlyph> glyphs;
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    std::vector<std::u32string> lines = Lines();
    const Font& f = *font();
    float size = static_cast<float>(fontSize);
    float lineHeight = f.LineHeight(size);
    float total = lines.empty() ? 0 : lineHeight * (1.0f + (static_cast<float>(lines.size()) - 1.0f) * lineSpacing);
    // TextAnchor lists its values row by row, three to a row, so MiddleRight = 5 gives column 2
    // and row 1. Reordering the enum would break this.
    int column = static_cast<int>(alignment) % 3;
    int row = static_cast<int>(alignment) / 3;
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + total * 0.5f : r.yMin() + total;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first line is kept even in a rectangle too short for it. Later ones must end no more
        // than half a unit below the bottom edge, which absorbs rounding.
        if (verticalOverflow == VerticalWrapMode::Truncate && i > 0 &&
            top - (static_cast<float>(i) * lineSpacing + 1.0f) * lineHeight < r.yMin() - 0.5f)
            break;
        float width = f.MeasureLine(lines[i], size);
        float x = column == 0 ? r.xMin() : column == 1 ? r.center().x - width * 0.5f : r.xMax() - width;
        float lineTop = top - static_cast<float>(i) * lineHeight * lineSpacing;
        for (char32_t c : lines[i]) {
            float advance = f.Advance(c, size);
            glyphs.push_back({c, {x, lineTop - lineHeight}, {x + advance, lineTop}});
            x += advance;
        }
    }
    return glyphs;
}

void Text::PopulateMesh(std::vector<UIVertex>& out) const {
    glm::vec4 c = color();
    c.a *= CanvasGroup::AlphaOf(gameObject());
    for (const TextGlyph& g : Layout())
        if (g.codePoint != U' ') AddQuad(out, g.min, g.max, {0, 0}, {1, 1}, c);
}

}  // namespace platform
