// The hall template: the currency chips and the menu button along the top, the title, the start
// button, the fold-out menu holding the settings panel, and the hidden debug panel with its entry
// (the version label in the lower right corner).
#include "content/PanelTemplates.h"
#include "content/PanelWidgets.h"
#include "framework/ui/GameTweenBase.h"
#include "game/ui/UIHall.h"
#include "game/ui/UISet.h"
#include "game/ui/UIWG.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UI.h"

namespace {

using W = PanelWidgets;
using platform::GameObject;

// Builds the hall with the settings menu and the debug panel nested inside it, so that one
// template brings all three. Each part has its component on its own root: UISet on the menu, UIWG
// on the debug panel, UIHall on the hall. UIWG and UIHall get references to their objects here,
// while UISet gets none. The menu and the debug panel are created last, as later siblings of the
// buttons and titles they may cover. The debug panel starts inactive; the menu is left active by
// this code.
constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
constexpr glm::vec2 kTopRight{1.0f, 1.0f};
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kLeft{0.0f, 0.5f};

// A currency chip: its icon and the text the hall fills ("$" and the amount).
void Chip(GameObject* hall, const char* chip, const char* icon, const char* text, float x) {
    // Anchor and pivot are both the top left corner, so `x` is the chip's left edge. The calls use
    // 30, 330 and 630 with a width of 280, which leaves gaps of 20. The last chip ends at 910, and
    // on the 1080 wide canvas the menu button begins at 920.
    GameObject* back = W::Node(chip, hall, {kTopLeft, {x, -50.0f}, {280.0f, 110.0f}, kTopLeft});
    W::AddImage(back, "Chip");
    W::AddImage(W::Node(std::string(chip) + "Icon", back, {kLeft, {52.0f, 0.0f}, {84.0f, 84.0f}}), icon);
    // `text` names the label's object; the shown text starts as "$0". The label ends at 102 + 166
    // = 268, inside the chip's 280.
    W::Label(text, back, {kLeft, {102.0f, 0.0f}, {166.0f, 80.0f}, kLeft}, "$0", 40, W::kWhite,
             platform::TextAnchor::MiddleLeft);
}

// The menu button and its two tweens: the first turns the gear as the menu opens, the second
// turns it back as it closes.
void MenuButton(GameObject* hall) {
    // The place leaves the pivot at its default, the centre, so the gear turns on the spot. A
    // pivot in the corner would make it swing.
    platform::Button* button =
        W::MakeButton("OpenMenu", hall, {kTopRight, {-95.0f, -95.0f}, {130.0f, 130.0f}}, "Gear");
    // Both tweens are of the same component type, so only their order on the button tells them
    // apart. Listing 0 before -90 would swap opening and closing.
    for (float angle : {-90.0f, 0.0f}) {
        auto* turn = button->gameObject().AddComponent<TavoBasic::UI::DoRotation>();
        turn->time = 0.3f;
        // Neither tween may start by itself, or both would turn the same gear at once towards
        // different angles.
        turn->playOnAwake = false;
        turn->space = TavoBasic::UI::Space::World;
        turn->endValue = {0.0f, 0.0f, angle};
        turn->curveType = TavoBasic::UI::CurveType::TweenCurve;
        turn->tweenCurve = platform::Ease::OutBack;
    }
}

// One settings toggle: the pill with its icon; the first child is the "off" sign over the icon.
void Toggle(GameObject* menu, const char* name, const char* sprite, const char* caption, float y,
            bool offSign) {
    // `y` is the offset of the toggle's top edge from the top of the menu. The calls use -100,
    // -232 and -364: steps of 132 with a height of 124 leave 8 between toggles, and the last one
    // ends at 488 of the menu's 500.
    platform::Button* button = W::MakeButton(name, menu, {kTop, {0.0f, y}, {420.0f, 124.0f}, kTop}, sprite);
    GameObject* object = &button->gameObject();
    // Must come before the label to be child 0. MakeButton gets no caption above, since its label
    // would take that place. The ads toggle has no sign, so its child 0 is the label.
    if (offSign) W::AddImage(W::Node("Off", object, {kLeft, {77.0f, 0.0f}, {88.0f, 88.0f}}), "Off");
    W::Label(std::string(name) + "Label", object, {kLeft, {150.0f, 0.0f}, {250.0f, 80.0f}, kLeft}, caption,
             42, W::kWhite, platform::TextAnchor::MiddleLeft);
}

GameObject* SettingsMenu(GameObject* hall) {
    GameObject* menu = W::Node("Menu", hall, {kTopRight, {-30.0f, -200.0f}, {480.0f, 500.0f}, kTopRight});
    // The card takes touches, so a tap between two toggles does not fall through to the hall
    // behind.
    W::AddImage(menu, "CardMenu", W::kWhite, true);
    W::Label("MenuTitle", menu, {kTop, {0.0f, -18.0f}, {420.0f, 72.0f}, kTop}, "Settings", 48, W::kInk);
    Toggle(menu, "shake", "SetVibrate", "Vibration", -100.0f, true);
    Toggle(menu, "music", "SetSound", "Sound", -232.0f, true);
    Toggle(menu, "ads", "SetAds", "Ads", -364.0f, false);
    menu->AddComponent<UISet>();
    return menu;
}

// Builds a field from three objects: a back image that takes the touches, the typed text and the
// hint. Both texts are children named after the field, "<name>Text" and "<name>Hint".
platform::InputField* NumberInput(const char* name, GameObject* parent, const UIPlace& place,
                                  platform::InputField::ContentType type, const char* hint) {
    GameObject* object = W::Node(name, parent, place);
    platform::Image* back = W::AddImage(object, "Field", W::kWhite, true);
    auto* field = object->AddComponent<platform::InputField>();
    field->targetGraphic = platform::Ref<platform::Graphic>(back);
    field->contentType = type;
    // The longest case is -2147483648, with its sign 11 characters.
    field->characterLimit = 11;  // every 32-bit integer fits
    // Text and hint fill the same rectangle, and AddText makes neither a touch target, so a tap
    // reaches the back image.
    platform::Text* text = W::AddText(W::Fill(std::string(name) + "Text", object), "", 48, W::kInk);
    platform::Text* placeholder = W::AddText(W::Fill(std::string(name) + "Hint", object), hint, 44,
                                             {W::kInk.r, W::kInk.g, W::kInk.b, 0.45f});
    field->textComponent = platform::Ref<platform::Text>(text);
    field->placeholder = platform::Ref<platform::Graphic>(placeholder);
    return field;
}

// The debug panel: a dim full-screen blocker with a card of two groups, the haptic tester and the
// test level, each shown and hidden by its tab.
GameObject* DebugPanel(GameObject* hall) {
    GameObject* panel = W::Fill("UIWG", hall);
    W::AddImage(panel, "", {0.09f, 0.1f, 0.16f, 0.92f}, true);
    GameObject* card = W::Node("DebugCard", panel, {kCentre, {0.0f, 0.0f}, {960.0f, 1460.0f}});
    W::AddImage(card, "CardDebug");
    W::Label("DebugTitle", card, {kTop, {0.0f, -30.0f}, {880.0f, 90.0f}, kTop}, "Debug", 60, W::kInk);
    W::MakeButton("Haptic", card, {kTop, {-220.0f, -140.0f}, {420.0f, 130.0f}, kTop}, "ButtonTeal", "Haptics",
                  52);
    W::MakeButton("Game", card, {kTop, {220.0f, -140.0f}, {420.0f, 130.0f}, kTop}, "ButtonTeal", "Game", 52);

    GameObject* haptic = W::Node("HapticGroup", card, {kTop, {0.0f, -300.0f}, {880.0f, 560.0f}, kTop});
    W::Label("KindLabel", haptic, {kTop, {0.0f, 0.0f}, {880.0f, 70.0f}, kTop}, "Haptic kind", 42, W::kInk);
    GameObject* list = W::Node("Dropdown", haptic, {kTop, {0.0f, -80.0f}, {880.0f, 130.0f}, kTop});
    platform::Image* listBack = W::AddImage(list, "ButtonWide", W::kWhite, true);
    auto* dropdown = list->AddComponent<platform::Dropdown>();
    dropdown->targetGraphic = platform::Ref<platform::Graphic>(listBack);
    dropdown->itemHeight = 120.0f;
    dropdown->captionText =
        platform::Ref<platform::Text>(W::AddText(W::Fill("DropdownCaption", list), "", 48));
    W::Label("CdLabel", haptic, {kTop, {-220.0f, -240.0f}, {420.0f, 70.0f}, kTop}, "Repeat every (s)", 38,
             W::kInk);
    platform::InputField* cd =
        NumberInput("input", haptic, {kTop, {-220.0f, -320.0f}, {420.0f, 130.0f}, kTop},
                    platform::InputField::ContentType::DecimalNumber, "0");
    // One of the settings toggles is also named "shake". They sit under different parents, so a
    // search by name must start from the right group, not from the hall.
    W::MakeButton("shake", haptic, {kTop, {220.0f, -320.0f}, {420.0f, 130.0f}, kTop}, "Button", "Play", 52);
    W::Label("HoldHint", haptic, {kTop, {0.0f, -470.0f}, {880.0f, 70.0f}, kTop}, "Hold anywhere to repeat",
             38, W::kInk);

    // The groups do not share space: measured from the card's top, the haptic group spans 300 to
    // 860 and this one 880 to 1120, while the Close button starts at 1290. Both can be visible at
    // once.
    GameObject* game = W::Node("GameGroup", card, {kTop, {0.0f, -880.0f}, {880.0f, 240.0f}, kTop});
    W::Label("LevelLabel", game, {kTop, {0.0f, 0.0f}, {880.0f, 70.0f}, kTop}, "Test level (test mode)", 42,
             W::kInk);
    platform::InputField* level =
        NumberInput("levelIndex", game, {kTop, {0.0f, -90.0f}, {420.0f, 130.0f}, kTop},
                    platform::InputField::ContentType::IntegerNumber, "0");

    W::MakeButton("CloseWG", card, {kBottom, {0.0f, 40.0f}, {420.0f, 130.0f}, kBottom}, "Button", "Close",
                  52);

    // The component sits on the panel that is switched off below, so activating that object brings
    // back the card and UIWG together.
    auto* wg = panel->AddComponent<UIWG>();
    wg->levelIndex = platform::Ref<platform::InputField>(level);
    wg->input = platform::Ref<platform::InputField>(cd);
    wg->Dropdown = platform::Ref<platform::Dropdown>(dropdown);
    wg->Haptic = platform::Ref<GameObject>(haptic);
    wg->Game = platform::Ref<GameObject>(game);
    panel->SetActive(false);
    return panel;
}

}  // namespace

platform::GameObject* BuildHallPanel() {
    GameObject* hall = W::Root("UIHall");
    Chip(hall, "GoldChip", "Coin", "Game_Gold", 30.0f);
    Chip(hall, "CouponChip", "Coupon", "Game_Coupon", 330.0f);
    Chip(hall, "StarChip", "Star", "Game_Star", 630.0f);
    MenuButton(hall);
    W::Label("Title", hall, {kCentre, {0.0f, 140.0f}, {900.0f, 180.0f}}, "SALON", 140);
    W::Label("Subtitle", hall, {kCentre, {0.0f, 10.0f}, {860.0f, 80.0f}}, "Beauty studio", 52);
    W::MakeButton("Start", hall, {kBottom, {0.0f, 380.0f}, {640.0f, 200.0f}}, "ButtonBig", "START", 88);
    // Anchor and pivot are both the lower right corner, so the offset of -20 and 20 moves the
    // button inwards from the screen's edges.
    platform::Button* version =
        W::MakeButton("Version", hall, {{1.0f, 0.0f}, {-20.0f, 20.0f}, {220.0f, 120.0f}, {1.0f, 0.0f}}, "",
                      std::string("v") + SALON_VERSION, 36);
    // MakeButton colours the image white, which would show as a plain block here. The image has to
    // stay, as it is the button's touch target, so only its alpha goes to 0.
    version->GetComponent<platform::Image>()->SetColor(W::kClear);
    // Child 0 is the caption made by MakeButton, the button's only child. It exists because the
    // caption is never empty, starting with "v"; the check covers only a child without a Text.
    if (auto* label = version->transform().GetChild(0)->gameObject().GetComponent<platform::Text>())
        label->SetColor({1.0f, 1.0f, 1.0f, 0.6f});
    GameObject* menu = SettingsMenu(hall);
    GameObject* debug = DebugPanel(hall);

    auto* panel = hall->AddComponent<UIHall>();
    panel->root = platform::Ref<GameObject>(hall);
    panel->menuRoot = platform::Ref<GameObject>(menu);
    panel->debugPanel = platform::Ref<GameObject>(debug);
    return hall;
}
