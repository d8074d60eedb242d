// The in-game templates: the step strip along the top with its item, and the four step panels (the
// finger marker, a tip along the bottom; the injection panel's dose gauge on the right).
#include <memory>

#include "content/PanelTemplates.h"
#include "content/PanelWidgets.h"
#include "game/ui/UIGameInjection.h"
#include "game/ui/UIGameProcess.h"
#include "game/ui/UIGame_EyeBag.h"
#include "game/ui/UIGame_Tattoo.h"
#include "game/ui/UIGame_Wrinkle.h"
#include "game/ui/UIProcessItem.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Asset.h"
#include "platform/ui/UI.h"

namespace {

using W = PanelWidgets;
using platform::GameObject;

// Builds the step strip, its item and the four step panels used during play. Each panel builder
// creates its objects, adds the panel's component to the root and points the component's fields at
// those objects. The tattoo, wrinkle and eye-bag panels share MarkerPanel for this, while the
// injection panel is wired on its own, since it also has an input area, a dose gauge and three
// hand images. The strip's items are not placed here: the process panel gets only the slots, a
// parent for the items and the item's template.
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kRight{1.0f, 0.5f};

// Strip slots lie on one row, kSlotStep apart; items are kItemSize square.
constexpr float kSlotStep = 140.0f;
// Being 20 less than the step, it leaves a gap of 20 between neighbouring items.
constexpr float kItemSize = 120.0f;
// Done items fill the row from the left; the row has a slot for every step a level may have.
constexpr int kDoneSlots = 7;

// A slot has no image and only marks a place. `x` counts from the middle of the strip.
GameObject* Slot(const std::string& name, GameObject* strip, float x) {
    return W::Node(name, strip, {kCentre, {x, 0.0f}, {kItemSize, kItemSize}});
}

// The tip along the bottom of a step panel.
void Tip(GameObject* panel, const std::string& text) {
    platform::Text* tip =
        W::Label("Tip", panel, {kBottom, {0.0f, 60.0f}, {1000.0f, 140.0f}, kBottom}, text, 42);
    tip->lineSpacing = 1.0f;
}

// The finger marker, hidden until a tool shows it.
GameObject* Marker(GameObject* panel) {
    GameObject* marker = W::Node("rayImage", panel, {kCentre, {0.0f, 0.0f}, {150.0f, 150.0f}});
    W::AddImage(marker, "Marker");
    marker->SetActive(false);
    return marker;
}

// `Panel` must be a component type with `rayImage` and `RectTransform` fields of these reference
// types, or the template does not compile. The component is returned so that a caller can fill
// further fields, as the eye-bag panel does.
template <class Panel>
Panel* MarkerPanel(GameObject* root, const std::string& tip) {
    Tip(root, tip);
    GameObject* marker = Marker(root);
    auto* panel = root->AddComponent<Panel>();
    panel->rayImage = platform::Ref<GameObject>(marker);
    panel->RectTransform = platform::Ref<platform::RectTransform>(platform::RectTransform::Of(*root));
    return panel;
}

// The dose gauge: a tube behind a vertical slider whose fill shows the gauge, the level arrow and
// the target line as the slider's children (their height is the gauge value, -219 to 215), the
// dose below.
GameObject* TakeView(GameObject* panel, GameObject*& level, GameObject*& target) {
    // The view is the return value; the level arrow and the target line go back through the two
    // reference parameters, for the caller to store in its panel.
    GameObject* view = W::Node("TakeView", panel, {kRight, {-30.0f, 0.0f}, {220.0f, 660.0f}, kRight});
    W::Label("DoseTitle", view, {kTop, {0.0f, 0.0f}, {220.0f, 60.0f}, kTop}, "Dose", 40);
    W::AddImage(W::Node("Tube", view, {kCentre, {30.0f, 20.0f}, {110.0f, 480.0f}}), "GaugeTube");
    // The height of 434 is the span of the gauge value, 215 - (-219), so one unit of value is one
    // unit of height. The tube behind it has the same centre and is 480 high, so it extends 23
    // past each end.
    GameObject* sliderObject = W::Node("TakeSlider", view, {kCentre, {30.0f, 20.0f}, {70.0f, 434.0f}});
    auto* slider = sliderObject->AddComponent<platform::Slider>();
    slider->direction = platform::Slider::Direction::BottomToTop;
    // The slider is a display only; the player must not be able to drag the dose.
    slider->SetInteractable(false);
    GameObject* fill = W::Fill("Fill", sliderObject);
    W::AddImage(fill, "", {0.925f, 0.376f, 0.549f, 1.0f});
    slider->fillRect = platform::Ref<platform::RectTransform>(platform::RectTransform::Of(*fill));
    // Target and arrow both start at height 0, the middle of the slider, and differ in x: the line
    // crosses the slider, while the arrow sits 80 to its left. Moving them should change only
    // their y.
    target = W::Node("hong", sliderObject, {kCentre, {0.0f, 0.0f}, {90.0f, 16.0f}});
    W::AddImage(target, "GaugeTarget");
    level = W::Node("lv", sliderObject, {kCentre, {-80.0f, 0.0f}, {60.0f, 32.0f}});
    W::AddImage(level, "GaugeLevel");
    W::Label("DoseText", view, {kBottom, {0.0f, 0.0f}, {220.0f, 70.0f}, kBottom}, "0.00CC", 44);
    view->SetActive(false);
    return view;
}

// `turn` is in degrees about z. The pivot is the centre, so turning does not shift the hand.
// Unlike the marker, a hint is left active here.
GameObject* Hint(const char* name, GameObject* panel, glm::vec2 pos, float turn) {
    GameObject* hint = W::Node(name, panel, {kCentre, pos, {200.0f, 200.0f}});
    W::AddImage(hint, "Hand");
    hint->transform().SetLocalEulerAngles({0.0f, 0.0f, turn});
    return hint;
}

}  // namespace

platform::GameObject* BuildProcessItem() {
    // No parent is given, because the item is the root of its own template. Its size equals a
    // slot's, so it covers the slot it is placed on.
    GameObject* item = W::Node("UIProcessItem", nullptr, {kCentre, {0.0f, 0.0f}, {kItemSize, kItemSize}});
    for (const char* state : {"stateBG_0", "stateBG_1", "stateBG_2"}) {
        // Index 8 is the digit that ends the name: "stateBG_1" has '1' there and gets
        // "StateCurrent". Names of another length would break this choice.
        const char* art = state[8] == '0' ? "StateUpcoming" : state[8] == '1' ? "StateCurrent" : "StateDone";
        W::AddImage(W::Fill(state, item), art);
    }
    W::AddImage(W::Node("icon", item, {kCentre, {0.0f, 0.0f}, {84.0f, 84.0f}}), "");
    // The item's progress bar is not driven; it stays hidden.
    GameObject* process = W::Node("process", item, {kBottom, {0.0f, -14.0f}, {kItemSize, 12.0f}});
    process->AddComponent<platform::Slider>()->SetInteractable(false);
    process->SetActive(false);
    auto* entry = item->AddComponent<UIProcessItem>();
    entry->process = platform::Ref<platform::Slider>(process->GetComponent<platform::Slider>());
    return item;
}

platform::GameObject* BuildProcessPanel() {
    GameObject* root = W::Root("UIGameProcess");
    GameObject* strip = W::Node("Strip", root, {kTop, {0.0f, -50.0f}, {1000.0f, 180.0f}, kTop});
    GameObject* back = W::Fill("BG", strip);
    W::AddImage(back, "StripBack");
    auto* panel = root->AddComponent<UIGameProcess>();
    panel->root = platform::Ref<GameObject>(strip);
    panel->BG = platform::Ref<GameObject>(back);
    // The integer division gives 7 / 2 = 3, so `first` is -140 * 3 = -420 and the seven slots run
    // from -420 to 420 around the centre. An even number of slots would put the row half a step
    // off centre.
    const float first = -kSlotStep * static_cast<float>(kDoneSlots / 2);
    for (int i = 0; i < kDoneSlots; ++i)
        panel->leftPos.emplace_back(
            Slot("leftPos" + std::to_string(i), strip, first + kSlotStep * static_cast<float>(i)));
    // Shares its place with leftPos3, as the right slots at 140 and 280 do with leftPos4 and
    // leftPos5. The lists therefore overlap, and a place can be taken under two names.
    panel->centerPos = platform::Ref<GameObject>(Slot("centerPos", strip, 0.0f));
    for (int i = 0; i < 2; ++i)
        panel->rightPos.emplace_back(
            Slot("rightPos" + std::to_string(i), strip, kSlotStep * static_cast<float>(i + 1)));
    // -first is 420, one step beyond the last right slot. An item there ends at 480, still inside
    // the strip's half width of 500.
    panel->intiPos = platform::Ref<GameObject>(Slot("intiPos", strip, -first));
    // Has the same rectangle as the strip, so an item that takes over a slot's anchored position
    // lands exactly on that slot.
    panel->itemParent = platform::Ref<GameObject>(W::Fill("Items", strip));
    panel->item = std::make_shared<platform::Template>(BuildProcessItem);
    // Only the strip is switched off; the root stays active, and with it the object that carries
    // UIGameProcess.
    strip->SetActive(false);
    return root;
}

platform::GameObject* BuildInjectionPanel() {
    GameObject* root = W::Root("UIGame_Injection");
    GameObject* area = W::Fill("inputArea", root);
    // Invisible, and it takes no touches itself: the image serves the panel as the rectangle of
    // the input area.
    platform::Image* input = W::AddImage(area, "", W::kClear);
    Tip(root, "Scan the hand, drag the syringe onto the red spot, then hold to inject");
    // Both are set by TakeView through its reference parameters and are null only until that call.
    GameObject *level = nullptr, *target = nullptr;
    GameObject* view = TakeView(root, level, target);
    GameObject* handLong = Hint("Hand_Long", root, {0.0f, -260.0f}, 0.0f);
    GameObject* handScanner = Hint("Hand_Scanner", root, {-240.0f, 0.0f}, -30.0f);
    GameObject* handNeedle = Hint("Hand_Needle", root, {0.0f, 260.0f}, 180.0f);
    GameObject* marker = Marker(root);
    auto* panel = root->AddComponent<UIGameInjection>();
    panel->RectTransform = platform::Ref<platform::RectTransform>(platform::RectTransform::Of(*root));
    panel->rayImage = platform::Ref<GameObject>(marker);
    panel->inputArea = platform::Ref<platform::Image>(input);
    panel->takeView = platform::Ref<GameObject>(view);
    panel->lv = platform::Ref<GameObject>(level);
    panel->hong = platform::Ref<GameObject>(target);
    panel->Hand_Long = platform::Ref<GameObject>(handLong);
    panel->Hand_Scanner = platform::Ref<GameObject>(handScanner);
    panel->Hand_Needle = platform::Ref<GameObject>(handNeedle);
    return root;
}

// MarkerPanel already fills all the fields set for this panel, so its return value is not needed.
platform::GameObject* BuildTattooPanel() {
    GameObject* root = W::Root("UIGame_Tattoo");
    MarkerPanel<UIGame_Tattoo>(root, "Drag the tool over the marked area");
    return root;
}

platform::GameObject* BuildWrinklePanel() {
    GameObject* root = W::Root("UIGame_Wrinkle");
    MarkerPanel<UIGame_Wrinkle>(root, "Hold the tool on the lines, then drag");
    return root;
}

platform::GameObject* BuildEyeBagPanel() {
    GameObject* root = W::Root("UIGame_EyeBag");
    auto* panel = MarkerPanel<UIGame_EyeBag>(root, "Hold the tool under the eyes, then drag");
    // Placed over the customer's eyes only when asked to (UpdateEyePos); hidden until then.
    for (const char* eye : {"leftEye", "rightEye"}) {
        GameObject* marker = W::Node(eye, root, {kCentre, {0.0f, 0.0f}, {80.0f, 80.0f}});
        W::AddImage(marker, "EyeMarker");
        marker->SetActive(false);
        // The first letter selects the field: 'l' of "leftEye" picks `leftEye`, and any other
        // letter picks `rightEye`.
        auto* rect = platform::RectTransform::Of(*marker);
        (eye[0] == 'l' ? panel->leftEye : panel->rightEye) = platform::Ref<platform::RectTransform>(rect);
    }
    return root;
}
