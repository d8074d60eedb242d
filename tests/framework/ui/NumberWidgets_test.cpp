// HUD and number widgets: digit splitting, the two number displays' layouts, the rolling counter,
// the progress bar, drag axes from content size, the HUD follower and the invisible touch target.
#include <memory>

#include <gtest/gtest.h>

#include "framework/ui/Empty4Raycast.h"
#include "framework/ui/HUDMgr.h"
#include "framework/ui/NumFont.h"
#include "framework/ui/ProgressBar.h"
#include "framework/ui/SizeToDragMode.h"
#include "framework/ui/UINumGun.h"
#include "framework/ui/UINumber.h"
#include "framework/ui/UINumberX.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/ui/UI.h"

using namespace TavoBasic::UI;
using platform::GameObject;

namespace {

// Builds a small canvas scene with a ten-digit font and runs the number, progress, scrolling,
// follower and touch widgets in it. SetUp creates the canvas first, because Make hangs new objects
// under it unless another parent is given, and then fills the font that the number displays draw
// from. Tests wire a widget's references by hand, call its setters and read the result from the
// images, through Shown for digit slots. Widgets that work per frame, such as the counter and the
// follower, need the engine stepped before their result can be seen.
class WidgetScene : public ::testing::Test {
protected:
    void SetUp() override {
        canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<platform::Canvas>();
        canvasObject->AddComponent<platform::GraphicRaycaster>();
        fontObject = Make("font", {0, 0});
        font = fontObject->AddComponent<NumFont>();
        for (int i = 0; i < 10; ++i) {
            auto sprite = std::make_shared<platform::Sprite>();
            sprite->name = std::to_string(i);
            // Every digit gets its own width, 20 for "0" up to 29 for "9", so a slot's size
            // reveals which sprite it was fitted to.
            sprite->rect = platform::Rect{0, 0, 20.0f + static_cast<float>(i), 30};
            font->SetSprite(std::to_string(i), sprite);
        }
    }

    // Without a parent the object goes directly under the canvas, so canvasObject must exist
    // before the first call.
    GameObject* Make(const std::string& name, glm::vec2 size, GameObject* parent = nullptr) {
        GameObject* o = GameObject::Create(name);
        platform::RectTransform* rt = platform::RectTransform::Ensure(*o);
        o->transform().SetParent(&(parent ? parent : canvasObject)->transform(), false);
        rt->SetSizeDelta(size);
        return o;
    }

    // What each slot shows: '-' hidden, else the digit of its sprite.
    static std::string Shown(const std::vector<platform::Ref<platform::Image>>& slots, bool byEnabled = false) {
        std::string out;
        for (const auto& s : slots) {
            // UINumber hides a slot by deactivating its object, while UINumberX disables only the
            // image, hence the two ways to look. A visible slot without a sprite also reads as
            // '-'.
            bool visible = byEnabled ? s->enabled() : s->gameObject().activeSelf();
            out += visible && s->sprite() ? s->sprite()->name : "-";
        }
        return out;
    }

    platform::Engine engine;
    GameObject* canvasObject = nullptr;
    GameObject* fontObject = nullptr;
    NumFont* font = nullptr;
};

}  // namespace

TEST(UINumBaseTest, SplitNum) {
    struct Case {
        int64_t in;
        std::vector<int64_t> out;
    };
    // Zero must give one digit and not an empty list, 1203 keeps its inner zero, and the largest
    // 64-bit value gives all 19 digits, most significant first.
    const Case cases[] = {{0, {0}}, {7, {7}}, {10, {1, 0}}, {1203, {1, 2, 0, 3}},
                          {9223372036854775807, {9, 2, 2, 3, 3, 7, 2, 0, 3, 6, 8, 5, 4, 7, 7, 5, 8, 0, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(UINumBase::splitNum(c.in), c.out);
    }
}

TEST_F(WidgetScene, NumFontGivesDigitSpritesOnly) {
    EXPECT_EQ(font->NumSprite(3)->name, "3");
    // Numbers outside 0 to 9 give null, so a caller has to pass single digits.
    EXPECT_EQ(font->NumSprite(10), nullptr);
    EXPECT_EQ(font->NumSprite(-1), nullptr);
    // Names that are not a single digit are ignored; "12" must not be taken for "1" and clear that
    // sprite, which the check on num_1 proves.
    font->SetSprite("12", nullptr);
    font->SetSprite("x", nullptr);
    EXPECT_NE(font->num_1, nullptr);
    // Destroying the font lets go of its sprites.
    std::shared_ptr<platform::Sprite> three = font->num_3;
    // The count is taken after the local copy was made, so the only change expected is the font's
    // own reference going away.
    long held = three.use_count();
    GameObject::Destroy(fontObject);
    // Destroy takes effect during the frame, so the count is read only after a step.
    engine.Step();
    EXPECT_EQ(three.use_count(), held - 1);
}

TEST_F(WidgetScene, UINumberLayouts) {
    struct Case {
        const char* name;
        int slots;
        UINumber::AlignType align;
        bool showZero;
        int64_t value;
        const char* shown;
    };
    // Spare slots lie in front when aligned right and behind when aligned left, and zeros fill
    // them only on the right: "left" asks for zeros and still shows "42---". When there are too
    // few slots the leading digits win, so 12345 in three slots shows 123, not 345.
    const Case cases[] = {
        {"right, hidden lead", 5, UINumber::AlignType::rihgt, false, 42, "---42"},
        {"right, zero lead", 5, UINumber::AlignType::rihgt, true, 42, "00042"},
        {"left", 5, UINumber::AlignType::left, true, 42, "42---"},
        {"too many digits", 3, UINumber::AlignType::rihgt, false, 12345, "123"},
        {"too many digits left", 3, UINumber::AlignType::left, false, 12345, "123"},
        {"negative shows 0", 3, UINumber::AlignType::rihgt, false, -77, "--0"},
        {"zero", 2, UINumber::AlignType::left, false, 0, "0-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* display = Make(c.name, {300, 50});
        auto* number = display->AddComponent<UINumber>();
        number->font = platform::Ref<NumFont>(font);
        number->align = c.align;
        number->showZreo = c.showZero;
        // The test supplies the slots itself, and their number is what limits how many digits can
        // be shown.
        for (int i = 0; i < c.slots; ++i)
            number->numbers.emplace_back(Make("slot", {20, 30}, display)->AddComponent<platform::Image>());
        // Font, alignment and slots are in place beforehand because SetValue draws at once.
        number->SetValue(c.value);
        EXPECT_EQ(Shown(number->numbers), c.shown);
        // The stored value stays as given even if the display differs: -77 shows as 0 and 12345 is
        // cut to 123.
        EXPECT_EQ(number->Value(), c.value);
    }
}

TEST_F(WidgetScene, UINumberFirstAssignmentAlwaysDraws) {
    GameObject* display = Make("n", {300, 50});
    auto* number = display->AddComponent<UINumber>();
    number->font = platform::Ref<NumFont>(font);
    number->numbers.emplace_back(Make("slot", {20, 30}, display)->AddComponent<platform::Image>());
    // Starting from a hidden slot means that "0" can appear only if the call really draws.
    number->numbers[0]->gameObject().SetActive(false);
    number->SetValue(0);  // differs from the initial smallest value
    EXPECT_EQ(Shown(number->numbers), "0");
    // The sprite is removed as a probe: a redraw would put it back, so it staying null shows that
    // the second call did nothing.
    number->numbers[0]->SetSprite(nullptr);
    number->SetValue(0);  // same value: nothing redrawn
    EXPECT_EQ(number->numbers[0]->sprite(), nullptr);
}

TEST_F(WidgetScene, UINumberXPlacesDigitsBySpacingAndKeepsSlots) {
    struct Case {
        UINumberX::AlignType align;
        std::vector<float> xs;
    };
    // Three digits 30 apart span 60 units. Centred they start at -30, aligned right the last one
    // sits at 0, and aligned left the first one does.
    const Case cases[] = {{UINumberX::AlignType::center, {-30, 0, 30}},
                          {UINumberX::AlignType::rihgt, {-60, -30, 0}},
                          {UINumberX::AlignType::left, {0, 30, 60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        GameObject* display = Make("x", {300, 50});
        // The layer is set before SetValue, since the slots created there take over the layer of
        // the display.
        display->SetLayer(5);
        auto* number = display->AddComponent<UINumberX>();
        number->font = platform::Ref<NumFont>(font);
        number->space = 30;
        number->align = c.align;
        number->SetValue(123);
        ASSERT_EQ(number->numbers.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            platform::Image* image = number->numbers[i].Get();
            // Slots created by the display are named after their index.
            EXPECT_EQ(image->gameObject().name(), std::to_string(i));
            EXPECT_EQ(image->gameObject().layer(), 5);
            EXPECT_EQ(image->transform().parent(), &display->transform());
            EXPECT_EQ(image->transform().localPosition(), glm::vec3(c.xs[i], 1, 1));
            // Slot i shows digit i + 1, so slot 0 holds "1" and is 21 wide, slot 1 is 22 and slot
            // 2 is 23.
            EXPECT_EQ(platform::RectTransform::Of(image->gameObject())->sizeDelta(),
                      glm::vec2(20 + (i + 1), 30));  // native size of the digit's sprite
        }
        EXPECT_EQ(Shown(number->numbers, true), "123");
    }
    GameObject* display = Make("x", {300, 50});
    auto* number = display->AddComponent<UINumberX>();
    number->font = platform::Ref<NumFont>(font);
    number->space = 30;
    number->align = UINumberX::AlignType::center;
    number->SetValue(123);
    // Going from three digits to one keeps all three slots and only hides the last two. Centring
    // counts the digits shown, not the slots, so the 7 moves to x = 0.
    number->SetValue(7);
    ASSERT_EQ(number->numbers.size(), 3u);
    EXPECT_EQ(Shown(number->numbers, true), "7--");
    EXPECT_EQ(number->numbers[0]->transform().localPosition().x, 0.0f);
    // A negative value is drawn as a single 0, as in UINumber.
    number->SetValue(-5);
    EXPECT_EQ(Shown(number->numbers, true), "0--");
}

TEST_F(WidgetScene, UINumberXAdoptsItsChildrenAndFillsEmptySlots) {
    GameObject* display = Make("x", {300, 50});
    Make("a", {10, 10}, display)->AddComponent<platform::Image>();
    // A child without an image cannot serve as a slot and must be passed over.
    Make("no image", {10, 10}, display);
    auto* number = display->AddComponent<UINumberX>();
    number->font = platform::Ref<NumFont>(font);
    number->space = 10;
    // Three digits need three slots: one is adopted from the children and two are created.
    number->SetValue(456);
    ASSERT_EQ(number->numbers.size(), 3u);
    EXPECT_EQ(number->numbers[0]->gameObject().name(), "a");
    EXPECT_EQ(number->numbers[1]->gameObject().name(), "1");
    EXPECT_EQ(number->numbers[2]->gameObject().name(), "2");
    // The two original children plus the two new slots; the one without an image stays in place.
    EXPECT_EQ(display->transform().childCount(), 4);
    EXPECT_TRUE(number->inited);
}

TEST_F(WidgetScene, UINumGunRollsLinearlyOnGameTime) {
    engine.SetTargetFrameRate(4);  // quarter seconds, exact in binary
    GameObject* display = Make("n", {100, 50});
    auto* number = display->AddComponent<UINumberX>();
    number->font = platform::Ref<NumFont>(font);
    auto* gun = display->AddComponent<UINumGun>();
    // The counter holds its target through the UINumBase type, so it does not depend on which
    // display is used.
    gun->num = platform::Ref<UINumBase>(number);
    gun->SetData(0, 100, 2);
    // SetData already puts the start value on the display, before the rolling begins.
    EXPECT_EQ(number->Value(), 0);
    engine.Step();
    gun->GunDong();
    // Four quarter-second frames are 1 s of the 2 s roll, so the value is halfway from 0 to 100.
    engine.RunFrames(4);
    EXPECT_EQ(number->Value(), 50);
    EXPECT_TRUE(gun->open);
    engine.RunFrames(4);
    // The roll ends exactly on the target, and open goes false at that point.
    EXPECT_EQ(number->Value(), 100);
    EXPECT_FALSE(gun->open);

    gun->SetData(10, 20);  // -1: keeps the 2 s
    EXPECT_FLOAT_EQ(gun->time, 2.0f);
    EXPECT_EQ(number->Value(), 10);
    gun->SetData(10, 20, 0);  // no duration: lands at once
    gun->GunDong();
    // Even with no duration the end value is checked only after a frame has run, not straight
    // after GunDong.
    engine.Step();
    EXPECT_EQ(number->Value(), 20);
    EXPECT_FALSE(gun->open);
}

TEST_F(WidgetScene, ProgressBarAppliesOnlyChangedValues) {
    GameObject* o = Make("bar", {200, 20});
    auto* fill = Make("fill", {200, 20}, o)->AddComponent<platform::Image>();
    // The fill gets a sprite now so that its removal can be seen at the end of the test.
    fill->SetSprite(std::make_shared<platform::Sprite>());
    auto* text = Make("num", {100, 20}, o)->AddComponent<platform::Text>();
    auto* bar = o->AddComponent<ProgressBar>();
    bar->_value = platform::Ref<platform::Image>(fill);
    // The initial -1 lies outside the 0 to 1 range, so a first call with 0 still counts as a
    // change.
    EXPECT_FLOAT_EQ(bar->Progress(), -1.0f);
    bar->SetProgress(0.4f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.4f);
    fill->SetFillAmount(0.9f);  // someone else moved it
    bar->SetProgress(0.4f);     // same value: the image is not touched
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.9f);
    bar->SetText("40%");  // no text set: nothing
    bar->_num = platform::Ref<platform::Text>(text);
    bar->SetText("40%");
    EXPECT_EQ(text->text(), "40%");
    // Only the component is destroyed. The fill object lives on, and its sprite must be gone after
    // the frame.
    GameObject::Destroy(bar);
    engine.Step();
    EXPECT_EQ(fill->sprite(), nullptr);
}

TEST_F(WidgetScene, SizeToDragModeFollowsTheContentSize) {
    GameObject* view = Make("view", {600, 400});
    auto* scroll = view->AddComponent<platform::ScrollRect>();
    GameObject* content = Make("content", {800, 400}, view);
    auto* mode = content->AddComponent<SizeToDragMode>();
    engine.Step();  // Start finds the scroll view among the ancestors
    EXPECT_EQ(mode->scrollRect.Get(), scroll);
    // The content is 800 wide in a 600 wide view, so it scrolls sideways; its height of 400 equals
    // the view's, and an equal size does not turn an axis on.
    EXPECT_TRUE(scroll->horizontal);
    EXPECT_FALSE(scroll->vertical);
    // Now 500 fits into 600 but 900 exceeds 400, so the axes swap. No frame runs in between: the
    // change of size itself triggers the update.
    platform::RectTransform::Of(*content)->SetSizeDelta({500, 900});
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_TRUE(scroll->vertical);

    // Without any scroll view it only logs.
    GameObject* loose = Make("loose", {10, 10});
    auto* lonely = loose->AddComponent<SizeToDragMode>();
    // Called directly, with no ScrollRect among the ancestors, so the reference has to stay empty.
    lonely->OpenControl(true);
    EXPECT_FALSE(lonely->scrollRect);
}

TEST_F(WidgetScene, HUDMgrFollowsTargetsAndKeepsExistingKeys) {
    GameObject* camObject = GameObject::Create("Cam");
    auto* cam = camObject->AddComponent<platform::Camera>();
    GameObject* target = GameObject::Create("target");
    target->transform().SetPosition({1, 2, 10});
    GameObject* follower = GameObject::Create("follower");
    follower->transform().SetPosition({0, 0, 5});
    GameObject* other = GameObject::Create("other");
    HUDMgr* hud = HUDMgr::Instance();
    hud->Add("hp", cam, &target->transform(), cam, &follower->transform());
    // A key that is already present wins over the new arguments, so an entry has to be removed
    // before the same key can follow something else.
    hud->Add("hp", cam, &other->transform(), cam, &other->transform());  // present: kept
    EXPECT_EQ(hud->itemDic.size(), 1u);
    EXPECT_EQ(hud->itemDic["hp"].target.Get(), target);
    // The depth is taken from the follower's own z when it is added, before any frame has moved
    // it.
    EXPECT_FLOAT_EQ(hud->itemDic["hp"].followZ, 5.0f);
    engine.Step();
    // On the line from the camera through the target, at the follower's depth.
    glm::vec3 p = follower->transform().position();
    // The camera is at the origin and the target at (1, 2, 10). Depth 5 is half of 10, so x and y
    // are halved to 0.5 and 1.
    EXPECT_NEAR(p.x, 0.5f, 1e-4);
    EXPECT_NEAR(p.y, 1.0f, 1e-4);
    EXPECT_NEAR(p.z, 5.0f, 1e-4);

    // An unknown key must neither fail nor create an entry; the size check below covers that.
    hud->SetTarget("nobody", &other->transform());
    GameObject::Destroy(target);
    engine.RunFrames(2);  // a gone target is skipped, not removed
    EXPECT_EQ(hud->itemDic.size(), 1u);
    // The follower stays where it was last placed once its target is gone.
    EXPECT_EQ(follower->transform().position(), p);
    hud->Remove("hp");
    EXPECT_TRUE(hud->itemDic.empty());
}

TEST_F(WidgetScene, Empty4RaycastDrawsNothingButBlocksTouches) {
    GameObject* button = Make("Behind", {300, 300});
    button->AddComponent<platform::Image>();
    int clicks = 0;
    button->AddComponent<platform::Button>()->onClick.AddListener([&] { ++clicks; });
    // Created after the button and larger than it, so it lies on top and covers it completely.
    GameObject* blocker = Make("blocker", {600, 600});
    auto* empty = blocker->AddComponent<Empty4Raycast>();
    std::vector<platform::UIVertex> mesh;
    empty->PopulateMesh(mesh);
    EXPECT_TRUE(mesh.empty());
    // ClickAndRun returns true although the button never gets the click, so the counter is what
    // shows whether the touch was blocked.
    ASSERT_TRUE(platform::UIFinger::ClickAndRun(engine, "Behind"));
    EXPECT_EQ(clicks, 0);
    // With raycastTarget off the same click goes through to the button behind.
    empty->raycastTarget = false;
    ASSERT_TRUE(platform::UIFinger::ClickAndRun(engine, "Behind"));
    EXPECT_EQ(clicks, 1);
}
