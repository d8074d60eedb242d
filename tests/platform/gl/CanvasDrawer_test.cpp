// UI canvases: filled images hide their unfilled part (straight and radial fills), canvases draw by
// sorting order and siblings in order, canvas groups fade what they hold, labels draw their glyphs.
#include "GLFixture.h"

#include "platform/ui/UI.h"

using namespace platform;
using gltest::NearColor;
using gltest::Rgba;

namespace {

// Builds small canvas trees, draws them into the fixture's picture and compares single pixels, or
// counts lit ones for text. MakeCanvas makes a root with a sorting order, and MakeChild and
// MakeImage hang rectangles under it. No camera is made, so what no canvas covers stays black. A
// test may change a component and call Shoot again, because At reads the pixels of the latest
// shot.
class CanvasDrawerTest : public gltest::GLTest {
protected:
    GameObject* MakeCanvas(int sortingOrder) {
        GameObject* object = GameObject::Create("Canvas");
        RectTransform::Ensure(*object);
        auto* canvas = object->AddComponent<Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        object->AddComponent<CanvasScaler>();
        return object;
    }
    // A child that fills its parent, or a rectangle of `size` centred in it.
    GameObject* MakeChild(GameObject* parent, const char* name, glm::vec2 size = {0, 0}) {
        GameObject* object = GameObject::Create(name);
        RectTransform* rect = RectTransform::Ensure(*object);
        object->transform().SetParent(&parent->transform(), false);
        // Zero size is the signal to stretch: anchors at opposite corners with no size delta
        // follow the parent's rectangle. Any other size keeps the default anchors and becomes the
        // size delta.
        if (size == glm::vec2(0, 0)) {
            rect->SetAnchorMin({0, 0});
            rect->SetAnchorMax({1, 1});
            rect->SetSizeDelta({0, 0});
        } else {
            rect->SetSizeDelta(size);
        }
        rect->SetAnchoredPosition({0, 0});
        return object;
    }
    Image* MakeImage(GameObject* parent, glm::vec4 color, const char* name = "Image") {
        auto* image = MakeChild(parent, name)->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }
};

TEST_F(CanvasDrawerTest, FilledImagesHideTheUnfilledPart) {
    using M = Image::FillMethod;
    struct Case {
        const char* name;
        M method;
        // The meaning depends on the method: 0 is the left for a horizontal fill but the bottom
        // for Radial360, whose top is 2, while 1 is the right or, for a vertical fill, the top.
        int origin;
        bool clockwise;
        float amount;
        // Fractions of the picture from its bottom-left. A quarter of Radial360 clockwise from the
        // top covers the upper right, so {0.7, 0.7} is filled and {0.3, 0.7} is empty.
        glm::vec2 filled, empty;
    };
    const Case cases[] = {
        {"horizontal from the left", M::Horizontal, 0, true, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {"horizontal from the right", M::Horizontal, 1, true, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {"vertical from the top", M::Vertical, 1, true, 0.5f, {0.5f, 0.75f}, {0.5f, 0.25f}},
        {"radial 360 from the bottom, clockwise", M::Radial360, 0, true, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {"radial 360 from the bottom, counter-clockwise", M::Radial360, 0, false, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {"radial 360 from the top, a quarter", M::Radial360, 2, true, 0.25f, {0.7f, 0.7f}, {0.3f, 0.7f}},
        {"radial 180 from the bottom", M::Radial180, 0, true, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {"radial 90 from the bottom-left", M::Radial90, 0, true, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}},
    };
    const glm::vec4 green = Rgba(0, 200, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine drops the previous case's canvas, which would otherwise be drawn as well.
        NewEngine();
        // White leaves the sprite's green unchanged, so the probe can expect the texture's own
        // colour.
        Image* image = MakeImage(MakeCanvas(0), Rgba(255, 255, 255));
        image->SetSprite(Sprite::Create(gltest::SolidTexture(green, 4)));
        image->type = Image::Type::Filled;
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->SetFillAmount(c.amount);
        Shoot();
        EXPECT_THAT(At(c.filled.x, c.filled.y), NearColor(green));
        EXPECT_THAT(At(c.empty.x, c.empty.y), NearColor(Rgba(0, 0, 0)));
        image->SetFillAmount(0.0f);
        Shoot();
        EXPECT_THAT(At(c.filled.x, c.filled.y), NearColor(Rgba(0, 0, 0))) << "an empty fill shows nothing";
    }
}

TEST_F(CanvasDrawerTest, SortingOrderSiblingOrderAndGroupAlpha) {
    GameObject* top = MakeCanvas(5);
    MakeImage(top, Rgba(255, 0, 0));
    GameObject* bottom = MakeCanvas(0);  // made later, yet below: its sorting order is lower
    MakeImage(bottom, Rgba(0, 0, 255));
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(255, 0, 0)));

    // Half the red canvas's alpha through a group: the blue shows through.
    top->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Shoot();
    // Half of red over full blue: 0.5 * (1, 0, 0) + 0.5 * (0, 0, 1) = (0.5, 0, 0.5).
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(glm::vec4(0.5f, 0.0f, 0.5f, 1.0f)));

    // Within a canvas the later sibling is on top; a nested canvas with its own order sorts apart.
    MakeImage(bottom, Rgba(0, 255, 0), "Later");
    // The red canvas has order 5 and would hide what happens in the lower one, so it is faded out
    // completely.
    top->GetComponent<CanvasGroup>()->alpha = 0.0f;
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(0, 255, 0)));
    GameObject* nested = MakeChild(bottom, "Nested");
    // As first sibling the nested object would lie under both the blue and the green image. Yellow
    // can win only through its own order 1 against the parent canvas's 0.
    nested->transform().SetSiblingIndex(0);
    auto* nestedCanvas = nested->AddComponent<Canvas>();
    nestedCanvas->SetOverrideSorting(true);
    nestedCanvas->SetSortingOrder(1);
    MakeImage(nested, Rgba(255, 255, 0));
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(255, 255, 0)));
}

TEST_F(CanvasDrawerTest, LabelsDrawGlyphsInsideTheirRectangle) {
    GameObject* canvas = MakeCanvas(0);
    GameObject* label = MakeChild(canvas, "Label", {800, 300});
    auto* text = label->AddComponent<Text>();
    text->SetText("Salon 42");
    text->fontSize = 150;
    text->alignment = TextAnchor::MiddleCenter;
    text->SetColor(Rgba(255, 255, 255));
    Shoot();
    if (!text->font()->IsReal()) GTEST_SKIP() << "no font file on this machine";
    // The label covers x 140..940 and y 810..1110 of the 1080x1920 screen.
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // White text on black: a pixel counts as lit above half brightness, which leaves out
            // faint glyph edges.
            const bool lit = pixels[static_cast<size_t>(x + y * kWidth)].r > 128;
            // At a tenth of the screen the label spans x 14..94 and y 81..111; the bounds are one
            // pixel wider on each side for rounding.
            const bool inRect = x >= 13 && x <= 95 && y >= 80 && y <= 112;
            (inRect ? inside : outside) += lit ? 1 : 0;
        }
    EXPECT_GT(inside, 60) << "glyphs drawn";
    // 82 * 32 / 2 is 1312, roughly half the rectangle's pixels. A solid box would light far more.
    EXPECT_LT(inside, 82 * 32 / 2) << "glyphs, not a filled box";
    EXPECT_EQ(outside, 0);
    // A fully transparent colour draws nothing.
    text->SetColor(Rgba(255, 255, 255, 0));
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(0, 0, 0)));
}

}  // namespace
