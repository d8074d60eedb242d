// ScrollRect dragging and limits.
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {

// Scrolls by moving the content's anchored position, with bounds and pointer travel measured in
// the viewport's local units. OnBeginDrag records where the pointer and the content started, and
// OnDrag does nothing until that has succeeded; it then adds the travel to the recorded start.
// Both dragging and SetNormalizedPosition end in SetContentPosition, which applies the limits and
// fires onValueChanged.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return rectTransform();
}

bool ScrollRect::ContentBounds(glm::vec2& min, glm::vec2& max) const {
    RectTransform* c = content.Get();
    RectTransform* view = viewRect();
    if (!c || !view) return false;
    glm::vec3 corners[4];
    c->GetWorldCorners(corners);
    // Starts inverted so that the first corner sets both; taking all four corners also covers
    // rotated content.
    min = glm::vec2(std::numeric_limits<float>::max());
    max = glm::vec2(std::numeric_limits<float>::lowest());
    for (const glm::vec3& w : corners) {
        glm::vec2 p(view->transform().InverseTransformPoint(w));
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    return true;
}

glm::vec2 ScrollRect::normalizedPosition() const {
    glm::vec2 min, max;
    RectTransform* view = viewRect();
    if (!view || !ContentBounds(min, max)) return glm::vec2(0.0f);
    Rect v = view->rect();
    glm::vec2 out(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        float slack = (max[axis] - min[axis]) - v.size()[axis];
        // Content 300 wide in a view of 100 has a slack of 200; with its left edge 50 beyond the
        // view's, the result is 0.25. Content that is no larger gives 0, which also avoids
        // dividing by zero.
        out[axis] = slack <= 0 ? 0.0f : (v.min()[axis] - min[axis]) / slack;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    RectTransform* c = content.Get();
    RectTransform* view = viewRect();
    glm::vec2 min, max;
    if (!c || !view || !ContentBounds(min, max)) return;
    Rect v = view->rect();
    glm::vec2 anchored = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        float slack = (max[axis] - min[axis]) - v.size()[axis];
        if (slack <= 0) continue;
        // The inverse of normalizedPosition: for 0.25, a slack of 200 and a view minimum of -50,
        // the content's minimum belongs at -100.
        float wantMin = v.min()[axis] - std::clamp(p[axis], 0.0f, 1.0f) * slack;
        anchored[axis] += wantMin - min[axis];
    }
    SetContentPosition(anchored);
}

void ScrollRect::SetContentPosition(glm::vec2 anchored) {
    RectTransform* c = content.Get();
    if (!c) return;
    glm::vec2 before = c->anchoredPosition();
    // Written before the limits are checked, because ContentBounds measures the content where it
    // currently stands.
    c->SetAnchoredPosition(anchored);
    if (movementType != MovementType::Unrestricted) {
        // Keep the content over the viewport: no gap at either edge on an axis it is larger on,
        // and pinned to the low edge on an axis it is smaller on.
        glm::vec2 min, max;
        RectTransform* view = viewRect();
        if (view && ContentBounds(min, max)) {
            Rect v = view->rect();
            glm::vec2 fix = c->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                float size = max[axis] - min[axis];
                float shift = 0;
                // Content no larger than the view gets its maximum edge on the view's: content
                // from -20 to 20 in a view from -50 to 50 shifts by 30.
                if (size <= v.size()[axis]) shift = v.max()[axis] - max[axis];  // top/right aligned
                else if (min[axis] > v.min()[axis]) shift = v.min()[axis] - min[axis];
                else if (max[axis] < v.max()[axis]) shift = v.max()[axis] - max[axis];
                fix[axis] += shift;
            }
            c->SetAnchoredPosition(fix);
        }
    }
    // Compared after the limits, so a drag held at an edge fires nothing.
    if (c->anchoredPosition() != before) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    RectTransform* view = viewRect();
    RectTransform* c = content.Get();
    if (!view || !c || !isActiveAndEnabled()) return;
    // From the press, not from where the drag threshold was crossed: the content stays under the finger.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.pressPosition,
                                                                  eventData.pressEventCamera(), m_PointerStart))
        return;
    m_ContentStart = c->anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    RectTransform* view = viewRect();
    if (!m_Dragging || !view || !isActiveAndEnabled()) return;
    glm::vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.position, eventData.pressEventCamera(),
                                                                  local))
        return;
    // Travel since the press, not since the last event: after pulling 80 past an edge, the pointer
    // must come back 80 before the content moves again.
    glm::vec2 delta = local - m_PointerStart;
    // A switched-off axis asks for its starting position, though the limits in SetContentPosition
    // still apply to it.
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    SetContentPosition(m_ContentStart + delta);
}

void ScrollRect::OnEndDrag(PointerEventData&) { m_Dragging = false; }

}  // namespace platform
