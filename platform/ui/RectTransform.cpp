// RectTransform: anchors, pivot, size and the computed rectangle.
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/UIBehaviour.h"

namespace platform {

// Computes a UI rectangle from anchors, pivot and size delta against the parent's rectangle,
// worked out up the parent chain on each call rather than stored. Setters that can alter the
// rectangle take rect() first, write their fields, then pass the old value to Changed. Changed
// reports a size change to the object's UIBehaviours and hands the old and new rectangles to the
// children, whose ParentRectChanged calls Changed in turn, so a change travels down the tree until
// a rectangle comes out the same.
RectTransform* RectTransform::Of(const GameObject& object) { return object.GetComponent<RectTransform>(); }

RectTransform* RectTransform::Ensure(GameObject& object) {
    if (RectTransform* rt = object.GetComponent<RectTransform>()) return rt;
    return object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRectTransform() const {
    Transform* parent = transform().parent();
    if (!parent) return nullptr;
    if (parent == m_CachedParent)
        if (RectTransform* cached = m_CachedParentRect.Get(); cached && !cached->IsDestroying()) return cached;
    RectTransform* found = Of(parent->gameObject());
    // A miss is not cached, so a RectTransform added to the same parent later is found on the next
    // call.
    m_CachedParent = found ? parent : nullptr;
    m_CachedParentRect = Ref<RectTransform>(found);
    return found;
}

Rect RectTransform::parentRect() const {
    RectTransform* parent = parentRectTransform();
    return parent ? parent->rect() : Rect{};
}

Rect RectTransform::rect() const { return RectFor(parentRect()); }

Rect RectTransform::RectFor(const Rect& parent) const {
    // With a parent 800 wide, anchors 0 and 1 and a size delta of -20, the width is 780, and a
    // pivot of 0.5 puts the minimum at -390. Equal anchors leave the size delta as the whole size.
    glm::vec2 size = parent.size() * (m_AnchorMax - m_AnchorMin) + m_SizeDelta;
    glm::vec2 min = -m_Pivot * size;
    return Rect{min.x, min.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference(const Rect& parent) const {
    // The pivot picks the point between the anchors: 0.2 and 0.6 with pivot 0.5 give 0.4 of the
    // parent's size.
    glm::vec2 anchor = m_AnchorMin + (m_AnchorMax - m_AnchorMin) * m_Pivot;
    return parent.position() + parent.size() * anchor;
}

glm::vec2 RectTransform::anchoredPosition() const {
    return glm::vec2(transform().localPosition()) - AnchorReference(parentRect());
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    glm::vec2 local = AnchorReference(parentRect()) + v;
    float z = transform().localPosition().z;
    transform().SetLocalPosition({local.x, local.y, z});
}

glm::vec3 RectTransform::anchoredPosition3D() const {
    glm::vec2 a = anchoredPosition();
    return {a.x, a.y, transform().localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(glm::vec3 v) {
    glm::vec2 local = AnchorReference(parentRect()) + glm::vec2(v);
    transform().SetLocalPosition({local.x, local.y, v.z});
}

// Setters that change the anchor reference keep the anchored position, as callers think in it.
void RectTransform::SetAnchorMin(glm::vec2 v) {
    Rect before = rect();
    // Has to be read before the write below, as the anchor reference it is measured from depends
    // on m_AnchorMin.
    glm::vec2 anchored = anchoredPosition();
    m_AnchorMin = v;
    SetAnchoredPosition(anchored);
    Changed(before);
}

void RectTransform::SetAnchorMax(glm::vec2 v) {
    Rect before = rect();
    glm::vec2 anchored = anchoredPosition();
    m_AnchorMax = v;
    SetAnchoredPosition(anchored);
    Changed(before);
}

void RectTransform::SetPivot(glm::vec2 v) {
    Rect before = rect();
    glm::vec2 anchored = anchoredPosition();
    m_Pivot = v;
    SetAnchoredPosition(anchored);
    Changed(before);
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
    Rect before = rect();
    m_SizeDelta = v;
    Changed(before);
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition() - m_SizeDelta * m_Pivot; }

glm::vec2 RectTransform::offsetMax() const { return anchoredPosition() + m_SizeDelta * (glm::vec2(1.0f) - m_Pivot); }

void RectTransform::SetOffsetMin(glm::vec2 v) {
    Rect before = rect();
    glm::vec2 offset = v - offsetMin();
    glm::vec2 anchored = anchoredPosition();
    // Moving the low corner by 10 with size 100 and pivot 0.5 gives size 90 and moves the anchored
    // position by 5, so offsetMax stays at 50.
    m_SizeDelta -= offset;
    SetAnchoredPosition(anchored + offset * (glm::vec2(1.0f) - m_Pivot));
    Changed(before);
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    Rect before = rect();
    glm::vec2 offset = v - offsetMax();
    glm::vec2 anchored = anchoredPosition();
    m_SizeDelta += offset;
    // The pivot's share of the growth goes to the position, which leaves offsetMin where it was.
    SetAnchoredPosition(anchored + offset * m_Pivot);
    Changed(before);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    glm::vec2 delta = m_SizeDelta;
    // Solves the size formula of RectFor for the delta: for a size of 300 in a parent of 800 with
    // anchors 0 and 0.5, it is 300 - 400 = -100.
    delta[i] = size - parentRect().size()[i] * (m_AnchorMax[i] - m_AnchorMin[i]);
    SetSizeDelta(delta);
}

void RectTransform::GetWorldCorners(glm::vec3 corners[4]) const {
    Rect r = rect();
    const Transform& t = transform();
    corners[0] = t.TransformPoint({r.xMin(), r.yMin(), 0.0f});
    corners[1] = t.TransformPoint({r.xMin(), r.yMax(), 0.0f});
    corners[2] = t.TransformPoint({r.xMax(), r.yMax(), 0.0f});
    corners[3] = t.TransformPoint({r.xMax(), r.yMin(), 0.0f});
}

void RectTransform::OnTransformParentChanged(Transform* oldParent) {
    const RectTransform* old = oldParent ? Of(oldParent->gameObject()) : nullptr;
    // rect() reads the current parent, so the earlier rectangle is rebuilt from oldParent's, or
    // from a zero rectangle when that had none.
    Changed(RectFor(old ? old->rect() : Rect{}));
}

void RectTransform::Changed(const Rect& before) {
    Rect now = rect();
    // Ends the walk down: a child with equal anchors keeps its rectangle when the parent resizes,
    // so its own children need no visit.
    if (before == now) return;
    // A pivot change moves the corner but not the size: at width 100, pivot 0.5 to 0 takes the
    // minimum from -50 to 0. The children are then shifted without a size notice.
    if (before.width != now.width || before.height != now.height)
        for (UIBehaviour* ui : gameObject().GetComponents<UIBehaviour>()) ui->OnRectTransformDimensionsChange();
    for (Transform* child : transform().children())
        if (RectTransform* rt = Of(child->gameObject())) rt->ParentRectChanged(before, now);
}

void RectTransform::ParentRectChanged(const Rect& oldParent, const Rect& newParent) {
    // The parent already has its new rectangle here, so rect() could not give the old one.
    Rect before = RectFor(oldParent);
    // For a child anchored to the right edge of a centred parent growing from 800 to 1000, the
    // reference goes from 400 to 500 and the child moves by 100.
    glm::vec2 shift = AnchorReference(newParent) - AnchorReference(oldParent);
    if (shift != glm::vec2(0.0f)) {
        glm::vec3 p = transform().localPosition();
        transform().SetLocalPosition({p.x + shift.x, p.y + shift.y, p.z});
    }
    Changed(before);
}

}  // namespace platform
