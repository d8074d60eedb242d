// Graphic: raycast test and default geometry.
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {

Canvas* Graphic::canvas() const { return Canvas::Of(gameObject()); }

bool Graphic::Raycast(glm::vec2 screenPoint, const Camera* eventCamera) const {
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    RectTransform* rt = rectTransform();
    if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, eventCamera)) return false;
    // Canvas groups up to the nearest override-sorting canvas may let touches through.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        // Acted on only after the whole object has been looked at, so a group that ignores its
        // parents still has its own say, as do the other groups beside it.
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            if (!g->blocksRaycasts) return false;
            stop = stop || g->ignoreParentGroups;
        }
        // Checked after the groups, so those on the canvas's own object count and those above it
        // don't.
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c->overrideSorting())
            stop = true;
        if (stop) break;
    }
    return true;
}

void Graphic::AddQuad(std::vector<UIVertex>& out, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                      const glm::vec4& color) const {
    // Two triangles, bl-tl-tr and tr-br-bl, share a diagonal and run the same way round, clockwise
    // with y up. Six vertices are appended and what is already in the list stays.
    UIVertex bl{{min.x, min.y, 0}, color, {uvMin.x, uvMin.y}};
    UIVertex tl{{min.x, max.y, 0}, color, {uvMin.x, uvMax.y}};
    UIVertex tr{{max.x, max.y, 0}, color, {uvMax.x, uvMax.y}};
    UIVertex br{{max.x, min.y, 0}, color, {uvMax.x, uvMin.y}};
    out.insert(out.end(), {bl, tl, tr, tr, br, bl});
}

void Graphic::PopulateMesh(std::vector<UIVertex>& out) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    glm::vec4 c = m_Color;
    // Works on a copy, so the group fade never builds up in the stored colour. A colour alpha of
    // 0.5 under a group alpha of 0.5 draws at 0.25.
    c.a *= CanvasGroup::AlphaOf(gameObject());
    AddQuad(out, r.min(), r.max(), {0, 0}, {1, 1}, c);
}

}  // namespace platform
