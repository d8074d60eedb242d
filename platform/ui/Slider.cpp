// Slider value, visuals and pointer input.
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {

// Keeps a slider's value inside its range and in step with its fill and handle. A press or drag
// goes through UpdateDrag, which turns the screen point into a 0..1 fraction, then through
// SetNormalizedValue and SetValue into Set, where the value is clamped, stored and announced. The
// range and rounding setters send the current value down the same path, so a change they force
// also fires onValueChanged.
void Slider::SetMinValue(float v) {
    m_Min = v;
    Set(m_Value, true);
    // Set returns early when the value still fits, yet its place in the range may have moved: 5 in
    // 0..10 sits at 0.5, but at 0.375 once the minimum is 2.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    m_Max = v;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
    m_WholeNumbers = on;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::Set(float v, bool notify) {
    // The bounds are sorted because std::clamp needs low <= high, while the setters accept a
    // minimum above the maximum.
    float clamped = std::clamp(v, std::min(m_Min, m_Max), std::max(m_Min, m_Max));
    if (m_WholeNumbers) clamped = std::round(clamped);
    if (clamped == m_Value) return;
    m_Value = clamped;
    UpdateVisuals();
    // Listeners run last, so they read the new value and the updated anchors.
    if (notify) onValueChanged.Invoke(m_Value);
}

float Slider::normalizedValue() const {
    if (m_Max == m_Min) return 0.0f;
    return std::clamp((m_Value - m_Min) / (m_Max - m_Min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(m_Min + (m_Max - m_Min) * std::clamp(v, 0.0f, 1.0f)); }

void Slider::UpdateVisuals() {
    int axis = Axis();
    float n = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        glm::vec2 amin(0.0f), amax(1.0f);
        // A reversed fill grows from the far end: n = 0.25 gives anchors from 0.75 to 1.
        if (Reversed()) amin[axis] = 1.0f - n;
        else amax[axis] = n;
        fill->SetAnchorMin(amin);
        fill->SetAnchorMax(amax);
    }
    if (RectTransform* handle = handleRect.Get()) {
        glm::vec2 amin(0.0f), amax(1.0f);
        amin[axis] = amax[axis] = Reversed() ? 1.0f - n : n;
        handle->SetAnchorMin(amin);
        handle->SetAnchorMax(amax);
    }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    // The area the value maps over: the handle's or the fill's parent, else the slider itself.
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.Get()) area = h->parentRectTransform();
    if (!area)
        if (RectTransform* f = fillRect.Get()) area = f->parentRectTransform();
    if (!area) area = rectTransform();
    if (!area) return;
    glm::vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, eventData.position, eventData.pressEventCamera(),
                                                                  local))
        return;
    Rect r = area->rect();
    int axis = Axis();
    float extent = r.size()[axis];
    if (extent <= 0) return;
    float n = std::clamp((local[axis] - r.min()[axis]) / extent, 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1.0f - n : n);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!IsInteractable()) return;
    UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& eventData) {
    if (!IsInteractable()) return;
    UpdateDrag(eventData);
}

}  // namespace platform
