// The rectangle of a UI object: anchors in its parent's rectangle, pivot, size delta, offsets and the
// anchored position, as a component beside the object's Transform.
//
// The Transform stays the one source of the object's pose: the anchored position is the Transform's
// local position measured from the anchor reference point in the parent's rectangle, so a tween of
// the local position moves the anchored position with it. When a parent's rectangle changes, the
// children's local positions follow so that their anchored positions stay as they were.
// Local units are the canvas's units (reference pixels); the rect is relative to the pivot.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Rect.h"

namespace platform {

class GameObject;
class Transform;

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    // The object's RectTransform, or nullptr.
    static RectTransform* Of(const GameObject& object);
    // The object's RectTransform, added when it has none.
    static RectTransform* Ensure(GameObject& object);

    glm::vec2 anchorMin() const { return m_AnchorMin; }
    glm::vec2 anchorMax() const { return m_AnchorMax; }
    glm::vec2 pivot() const { return m_Pivot; }
    glm::vec2 sizeDelta() const { return m_SizeDelta; }
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    // Keeps the anchored position (the rectangle moves around the new pivot).
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);

    glm::vec2 anchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 v);
    glm::vec3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(glm::vec3 v);

    // Lower-left and upper-right corners relative to the anchors.
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);

    // The computed rectangle in local units, relative to the pivot.
    Rect rect() const;
    // The parent's rectangle (a zero rectangle at the origin when the parent has no RectTransform).
    Rect parentRect() const;
    RectTransform* parentRectTransform() const;
    // World positions of the corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(glm::vec3 corners[4]) const;
    // Sets the size along an axis, keeping the anchors (and the pivot's place).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // A new parent is a new rectangle to lay out in: the children follow as for any change of this
    // rectangle (a panel built on its own and then put under the canvas lays out its corners).
    void OnTransformParentChanged(Transform* oldParent) override;

private:
    glm::vec2 AnchorReference(const Rect& parent) const;
    Rect RectFor(const Rect& parent) const;
    // Applies a change of this rectangle from `before`: tells UIBehaviours of a size change and moves
    // the children so that their anchored positions stay.
    void Changed(const Rect& before);
    void ParentRectChanged(const Rect& oldParent, const Rect& newParent);

    // The parent's RectTransform as last found, with the parent it belongs to (re-found when the
    // parent changes or the cached one goes).
    mutable const Transform* m_CachedParent = nullptr;
    mutable Ref<RectTransform> m_CachedParentRect;

    glm::vec2 m_AnchorMin{0.5f};
    glm::vec2 m_AnchorMax{0.5f};
    glm::vec2 m_Pivot{0.5f};
    glm::vec2 m_SizeDelta{100.0f, 100.0f};
};

}  // namespace platform
