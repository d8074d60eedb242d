// Controls operated through the pointer: slider, input field, drop-down; images' fill and native size.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input/ScriptedPointer.h"
#include "UITestScene.h"

using namespace platform;
using uitest::UITestScene;

// Each test builds its objects on the fixture's fresh canvas, wires them by hand and then checks
// state after engine frames have run. Pointer input is scripted: a gesture is queued on the shared
// finger and takes effect as frames step, so a test must run frames before it looks at the result.
// Text goes straight to the current event system and is checked without stepping. Listeners append
// to local vectors, which lets the tests check how often a control notifies as well as its final
// value.
class WidgetsTest : public UITestScene {
protected:
    // Steps until the scripted gesture is done or maxFrames is used up, then runs two more frames
    // in either case. Running out of frames raises no failure here, so a stuck gesture shows up in
    // the caller's expectations.
    void RunFinger(int maxFrames = 120) {
        auto finger = UIFinger::Finger();
        for (int i = 0; i < maxFrames && !finger->Finished(); ++i) engine.Step();
        engine.RunFrames(2);
    }
};

TEST_F(WidgetsTest, SliderFollowsThePointerAndNotifiesOnlyOnChange) {
    GameObject* object = Make("Slider", {400, 40});
    object->AddComponent<Image>();
    auto* slider = object->AddComponent<Slider>();
    GameObject* area = Make("Fill Area", {0, 0}, {0, 0}, object);
    RectTransform::Of(*area)->SetAnchorMin({0, 0});
    RectTransform::Of(*area)->SetAnchorMax({1, 1});
    GameObject* fill = Make("Fill", {0, 0}, {0, 0}, area);
    slider->fillRect = Ref<RectTransform>(RectTransform::Of(*fill));
    std::vector<float> changes;
    slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });

    // The slider spans -200 to 200 around the canvas centre, so x = 100 is 300 of 400 units from
    // its left end, or 0.75.
    UIFinger::ClickAt(Screen({100, 0}));  // three quarters along
    RunFinger();
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4);
    EXPECT_NEAR(RectTransform::Of(*fill)->anchorMax().x, 0.75f, 1e-4);
    ASSERT_EQ(changes.size(), 1u);

    // Setting the value it already holds must not notify, so the count stays at one.
    slider->SetValue(0.75f);
    EXPECT_EQ(changes.size(), 1u);
    slider->SetValue(7.0f);  // clamped
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);

    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    // Drops what the steps above recorded, so that front() and back() describe the drag alone.
    changes.clear();
    // The press on the left end gives 0, the first change expected; the drag then ends 90 units
    // further right.
    UIFinger::Finger()->Press(Screen({-200, 0})).MoveTo(Screen({-110, 0}), 2000).Release();
    RunFinger();
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);  // 90 of 400 units -> 2.25 -> 2
    EXPECT_EQ(changes.front(), 0.0f);
    EXPECT_EQ(changes.back(), 2.0f);
}

TEST_F(WidgetsTest, InputFieldEditsAfterAClickAndEndsWhenAPressLandsElsewhere) {
    GameObject* object = Make("levelIndex", {400, 80});
    object->AddComponent<Image>();
    auto* field = object->AddComponent<InputField>();
    GameObject* label = Make("Text", {400, 80}, {0, 0}, object);
    auto* text = label->AddComponent<Text>();
    // The label covers the same 400x80 area as the field, so it must not be a raycast target or it
    // could take the click.
    text->raycastTarget = false;
    field->textComponent = Ref<Text>(text);
    field->contentType = InputField::ContentType::IntegerNumber;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });

    EventSystem::current().SendText("5");  // not editing yet
    EXPECT_EQ(field->text(), "");
    ASSERT_TRUE(UIFinger::ClickAndRun(engine, "levelIndex"));
    EXPECT_TRUE(field->isFocused());
    // The letter is dropped, and so is a minus sign that comes after digits, leaving "12".
    EventSystem::current().SendText("1a2-");
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(text->text(), "12");
    EXPECT_TRUE(ended.empty());

    UIFinger::ClickAt({10, 10});  // outside every control
    RunFinger();
    EXPECT_FALSE(field->isFocused());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "12");

    // Enter ends the edit too; a character limit cuts typed text.
    field->characterLimit = 3;
    // Focuses the field without a pointer and keeps its "12". With a limit of 3, "3" still fits,
    // "456" is cut, and the newline ends the edit with "123".
    field->ActivateInputField();
    EventSystem::current().SendText("3456\n");
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1], "123");
}

TEST_F(WidgetsTest, DropdownOpensAListAboveEverythingAndChoosesAnOption) {
    GameObject* object = Make("Dropdown", {400, 80}, {0, 200});
    object->AddComponent<Image>();
    auto* dropdown = object->AddComponent<Dropdown>();
    GameObject* caption = Make("Label", {400, 80}, {0, 0}, object);
    auto* captionText = caption->AddComponent<Text>();
    captionText->raycastTarget = false;
    dropdown->captionText = Ref<Text>(captionText);
    dropdown->AddOptions({"Selection", "Success", "Warning"});
    dropdown->SetValueWithoutNotify(0);
    std::vector<int> changes;
    dropdown->onValueChanged.AddListener([&](int v) { changes.push_back(v); });
    // A panel above the list area that would otherwise take the touch.
    GameObject* layer = MakeLayer("WindowUI", 100);
    // Covers y from -300 to 100, below the drop-down's own 160 to 240, so the drop-down stays
    // clickable while the space under it is blocked.
    Make("blocker", {1080, 400}, {0, -100}, layer)->AddComponent<Image>();
    // Sibling order now favours the drop-down, but the layer's sorting order of 100 overrides it.
    // The open list has to sort above that for its items to be reached.
    layer->transform().SetSiblingIndex(0);
    object->transform().SetAsLastSibling();
    EXPECT_EQ(captionText->text(), "Selection");

    ASSERT_TRUE(UIFinger::ClickAndRun(engine, "Dropdown"));
    ASSERT_TRUE(dropdown->IsExpanded());
    // List items are found by name, made of the zero-based index and the option text.
    ASSERT_TRUE(UIFinger::ClickAndRun(engine, "Item 2: Warning"));
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(changes, (std::vector<int>{2}));
    EXPECT_EQ(captionText->text(), "Warning");

    // A click outside the open list closes it and changes nothing.
    ASSERT_TRUE(UIFinger::ClickAndRun(engine, "Dropdown"));
    UIFinger::ClickAt({10, 1900});
    RunFinger();
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
}

TEST_F(WidgetsTest, ImageFillAmountClampsAndShapesTheQuad) {
    GameObject* object = Make("bar", {200, 20});
    auto* image = object->AddComponent<Image>();
    image->type = Image::Type::Filled;
    image->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
    image->SetFillAmount(0.25f);
    std::vector<UIVertex> mesh;
    image->PopulateMesh(mesh);
    // Two triangles of three vertices each; a partial fill narrows the quad and adds no vertices.
    ASSERT_EQ(mesh.size(), 6u);
    float maxX = -1e9f;
    for (const UIVertex& v : mesh) maxX = std::max(maxX, v.position.x);
    // The bar is 200 wide and fills from the left: -100 + 0.25 * 200 = -50.
    EXPECT_NEAR(maxX, -50.0f, 1e-3);  // a quarter of [-100, 100]
    image->SetFillAmount(0.0f);
    // Emptied first, so that vertices from the previous fill cannot hide that a zero fill produces
    // none.
    mesh.clear();
    image->PopulateMesh(mesh);
    EXPECT_TRUE(mesh.empty());
}

TEST_F(WidgetsTest, NativeSizeFollowsTheSpritePixels) {
    GameObject* object = Make("digit", {10, 10});
    auto* image = object->AddComponent<Image>();
    image->SetNativeSize();  // no sprite: unchanged
    EXPECT_EQ(RectTransform::Of(*object)->sizeDelta(), glm::vec2(10, 10));
    auto texture = std::make_shared<Texture2D>(64, 32);
    // The sprite takes a 24x32 part of the 64x32 texture, and the native size must follow that
    // part, not the whole texture.
    image->SetSprite(Sprite::Create(texture, Rect{0, 0, 24, 32}));
    image->SetNativeSize();
    EXPECT_EQ(RectTransform::Of(*object)->sizeDelta(), glm::vec2(24, 32));
    // Doubling the density from 100 halves the size: 24 * 100 / 200 = 12 and 32 * 100 / 200 = 16.
    image->sprite()->pixelsPerUnit = 200;
    image->SetNativeSize();
    EXPECT_EQ(RectTransform::Of(*object)->sizeDelta(), glm::vec2(12, 16));
}
