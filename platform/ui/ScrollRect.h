// A scroll view: the content rectangle moves inside the viewport as the pointer drags it, along the
// axes that are switched on.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIEvent.h"

namespace platform {

class RectTransform;

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    // Unrestricted: the content goes anywhere. Elastic and Clamped keep the content covering the
    // viewport (without an elastic spring-back: the drag stops at the edge).
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    // The visible area; the scroll view's own rectangle when unset.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;

    // 0..1 per axis: 0 the content's left (bottom) edge at the viewport's, 1 its right (top) edge.
    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 p);

    UIEvent<glm::vec2> onValueChanged;

    RectTransform* viewRect() const;
    bool isDragging() const { return m_Dragging; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

private:
    // The content's bounds in the viewport's local units.
    bool ContentBounds(glm::vec2& min, glm::vec2& max) const;
    void SetContentPosition(glm::vec2 anchored);

    bool m_Dragging = false;
    glm::vec2 m_PointerStart{0.0f};
    glm::vec2 m_ContentStart{0.0f};
};

}  // namespace platform
