// A text label: a string laid out in the rectangle with a size, alignment and colour, measured with
// the label's font (DejaVu Sans unless set).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace platform {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// One placed glyph: its code point and box in the label's local units (baseline at box min + descent).
struct TextGlyph {
    char32_t codePoint = 0;
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

class Text : public Graphic {
public:
    const std::string& text() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }

    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    // The label's font; the default font when none was set.
    const std::shared_ptr<Font>& font() const;
    void SetFont(std::shared_ptr<Font> font) { m_Font = std::move(font); }

    // Size the text needs without wrapping: the widest line, and the lines' total height.
    float preferredWidth() const;
    float preferredHeight() const;

    // The lines after wrapping to the rectangle's width (explicit '\n' always breaks).
    std::vector<std::u32string> Lines() const;
    // Glyph boxes placed by the alignment inside the rectangle (spaces included, no box for '\n').
    std::vector<TextGlyph> Layout() const;

    // One quad per visible glyph; the renderer maps code points to its glyph atlas.
    void PopulateMesh(std::vector<UIVertex>& out) const override;

private:
    std::vector<std::u32string> SplitLines(float wrapWidth) const;

    std::string m_Text;
    mutable std::shared_ptr<Font> m_Font;
};

}  // namespace platform
