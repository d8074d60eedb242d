// Dropdown options, value and the open list.
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {

// Above every panel layer.
constexpr int kListSortingOrder = 30000;

// The object comes back with its RectTransform in place, so callers can use RectTransform::Of on
// it without a null check.
GameObject* MakeUIObject(const std::string& name, Transform& parent) {
    GameObject* object = GameObject::Create(name);
    RectTransform::Ensure(*object);
    object->SetLayer(parent.gameObject().layer());
    object->transform().SetParent(&parent, false);
    return object;
}

}  // namespace

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    // Options made from text alone have no image, so the caption image is switched off while one
    // is shown.
    for (const std::string& t : texts) m_Options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    m_Options.insert(m_Options.end(), options.begin(), options.end());
    RefreshShownValue();
}

// Goes back to value 0 without firing onValueChanged.
void Dropdown::ClearOptions() {
    m_Options.clear();
    m_Value = 0;
    RefreshShownValue();
}

void Dropdown::Set(int v, bool notify) {
    // With three options 7 becomes 2 and -1 becomes 0; with no options the value is 0.
    int clamped = m_Options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(m_Options.size()) - 1);
    // Compared after clamping, so choosing the current option again, or a value that clamps to it,
    // notifies nobody.
    if (clamped == m_Value) return;
    m_Value = clamped;
    // The caption is brought up to date before listeners run.
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(m_Value);
}

// A value outside the options, as when there are none, empties the caption text and turns the
// caption image off.
void Dropdown::RefreshShownValue() {
    const OptionData* option =
        m_Value >= 0 && m_Value < static_cast<int>(m_Options.size()) ? &m_Options[static_cast<size_t>(m_Value)] : nullptr;
    if (Text* caption = captionText.Get()) caption->SetText(option ? option->text : std::string());
    if (Image* image = captionImage.Get()) {
        image->SetSprite(option ? option->image : nullptr);
        image->SetEnabled(option && option->image);
    }
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsExpanded()) Hide();
    else Show();
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable()) return;
    Canvas* canvas = Canvas::Of(gameObject());
    Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    RectTransform* own = rectTransform();
    // Without an enabled canvas above, or without its own RectTransform, the list does not open.
    if (!root || !own) return;

    // The blocker covers the whole root canvas just under the list, so an outside press closes it.
    GameObject* blocker = MakeUIObject("Blocker", root->transform());
    RectTransform* brt = RectTransform::Of(*blocker);
    brt->SetAnchorMin({0, 0});
    brt->SetAnchorMax({1, 1});
    brt->SetSizeDelta({0, 0});
    brt->SetAnchoredPosition({0, 0});
    Canvas* bc = blocker->AddComponent<Canvas>();
    // Without the override this nested canvas would sort with its parent and could not rise above
    // the other canvases.
    bc->SetOverrideSorting(true);
    bc->SetSortingOrder(kListSortingOrder - 1);
    blocker->AddComponent<GraphicRaycaster>();
    Image* shade = blocker->AddComponent<Image>();
    // Fully transparent: the image is there to be hit, not seen.
    shade->SetColor({0, 0, 0, 0});
    // The blocker hangs under the root canvas, not under the dropdown, so the listener holds a Ref
    // and does nothing once the dropdown is gone.
    blocker->AddComponent<Button>()->onClick.AddListener([self = Ref<Dropdown>(this)] {
        if (Dropdown* d = self.Get()) d->Hide();
    });
    m_Blocker = Ref<GameObject>(blocker);

    GameObject* list = MakeUIObject("Dropdown List", transform());
    RectTransform* lrt = RectTransform::Of(*list);
    // Four options at a row height of 60 make a list 240 units high.
    float height = itemHeight * static_cast<float>(m_Options.size());
    lrt->SetAnchorMin({0, 0});
    lrt->SetAnchorMax({1, 0});
    // The anchors lie on the dropdown's bottom edge and the pivot on the list's top edge, so the
    // list hangs down from the dropdown at its full width.
    lrt->SetPivot({0.5f, 1.0f});
    lrt->SetSizeDelta({0, height});
    lrt->SetAnchoredPosition({0, 0});
    Canvas* lc = list->AddComponent<Canvas>();
    lc->SetOverrideSorting(true);
    lc->SetSortingOrder(kListSortingOrder);
    list->AddComponent<GraphicRaycaster>();
    list->AddComponent<Image>();
    for (size_t i = 0; i < m_Options.size(); ++i) {
        GameObject* item = MakeUIObject("Item " + std::to_string(i) + ": " + m_Options[i].text, list->transform());
        RectTransform* irt = RectTransform::Of(*item);
        irt->SetAnchorMin({0, 1});
        irt->SetAnchorMax({1, 1});
        irt->SetPivot({0.5f, 1.0f});
        irt->SetSizeDelta({0, itemHeight});
        // Rows are placed down from the list's top edge: at height 60, row 2 sits at -120.
        irt->SetAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
        item->AddComponent<Image>();
        int index = static_cast<int>(i);
        item->AddComponent<Button>()->onClick.AddListener([self = Ref<Dropdown>(this), index] {
            if (Dropdown* d = self.Get()) {
                // Closing comes first, so onValueChanged listeners find the dropdown already
                // closed and may open it again.
                d->Hide();
                d->SetValue(index);
            }
        });
        GameObject* label = MakeUIObject("Item Label", item->transform());
        RectTransform* trt = RectTransform::Of(*label);
        trt->SetAnchorMin({0, 0});
        trt->SetAnchorMax({1, 1});
        trt->SetSizeDelta({0, 0});
        trt->SetAnchoredPosition({0, 0});
        Text* text = label->AddComponent<Text>();
        text->SetText(m_Options[i].text);
        // The label takes no hits itself; the row's image behind it does.
        text->raycastTarget = false;
        text->alignment = TextAnchor::MiddleLeft;
    }
    // Set once the list is complete, since IsExpanded() reads this ref.
    m_List = Ref<GameObject>(list);
}

// Does nothing when the list is closed, so OnDisable can call it at any time.
void Dropdown::Hide() {
    // Hidden at once (so a click this frame cannot reach it), destroyed at the end of the frame.
    if (GameObject* list = m_List.Get()) {
        list->SetActive(false);
        GameObject::Destroy(list);
    }
    if (GameObject* blocker = m_Blocker.Get()) {
        blocker->SetActive(false);
        GameObject::Destroy(blocker);
    }
    // Cleared now instead of when the objects are destroyed, so IsExpanded() is false at once and
    // Show() can build a new list in the same frame.
    m_List.Reset();
    m_Blocker.Reset();
}

}  // namespace platform
