// Graphic raycaster: which graphics of a canvas lie under the pointer.
#include "platform/ui/GraphicRaycaster.h"

#include <algorithm>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {

// The walk goes from the object up to the root, so the indices are reversed at the end. A root at
// index 2, its child 0 and that child's child 3 give {2, 0, 3}.
std::vector<int> HierarchyPath(const GameObject& object) {
    std::vector<int> path;
    for (const Transform* t = &object.transform(); t; t = t->parent()) path.push_back(t->GetSiblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = canvas();
    // The render mode is read from the root canvas, while the order comes from this canvas, so a
    // nested canvas in an overlay keeps its own place.
    if (c && c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay) return c->effectiveSortingOrder();
    return BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const {
    Canvas* c = canvas();
    if (c && c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay) return static_cast<int>(c->renderOrder());
    return BaseRaycaster::renderOrderPriority();
}

namespace {

// Depth first in sibling order; a child object with its own enabled canvas belongs to that canvas.
void Collect(const Transform& t, bool isRoot, std::vector<Graphic*>& out) {
    const GameObject& object = t.gameObject();
    if (!object.activeInHierarchy()) return;
    // The starting object is exempt, as it normally carries the raycaster's own canvas and the
    // walk would end there with nothing collected.
    if (!isRoot)
        if (Canvas* c = object.GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return;
    for (Graphic* g : object.GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) out.push_back(g);
    // Children come after their parent's graphics and later siblings after earlier ones, which is
    // the drawing order that Raycast reads backwards.
    for (Transform* child : t.children()) Collect(*child, false, out);
}

}  // namespace

std::vector<Graphic*> GraphicRaycaster::Graphics() const {
    std::vector<Graphic*> out;
    Collect(transform(), true, out);
    return out;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) {
    Canvas* c = canvas();
    if (!c || !c->isActiveAndEnabled()) return;
    Camera* camera = eventCamera();
    glm::vec2 point = eventData.position;
    std::vector<Graphic*> graphics = Graphics();
    // Topmost (drawn last) first.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Graphic* g = *it;
        if (!g->Raycast(point, camera)) continue;
        const Transform& t = g->transform();
        glm::vec3 forward = t.rotation() * glm::vec3(0, 0, 1);
        float distance = 0.0f;
        // Without a camera the hit keeps the screen point as its world position, with z 0 and
        // distance 0.
        glm::vec3 world(point, 0.0f);
        if (camera) {
            // A graphic facing the viewer has its forward axis pointing the same way as the
            // camera's, so the product is positive. Zero, a graphic seen edge-on, is skipped as
            // well. Overlay canvases have no camera and skip this test.
            if (ignoreReversedGraphics && glm::dot(camera->transform().forward(), forward) <= 0) continue;
            RectTransform* rt = g->rectTransform();
            // A point that can't be projected onto the rectangle's plane has no distance to
            // report, so the graphic is dropped.
            if (!rt || !RectTransformUtility::ScreenPointToWorldPointInRectangle(*rt, point, camera, world)) continue;
            distance = glm::length(world - camera->transform().position());
        }
        RaycastResult r;
        r.gameObject = Ref<GameObject>(&g->gameObject());
        r.module = Ref<BaseRaycaster>(this);
        r.distance = distance;
        r.worldPosition = world;
        // Forward points away from the viewer, so the normal is its opposite.
        r.worldNormal = -forward;
        r.screenPosition = point;
        r.sortingOrder = c->effectiveSortingOrder();
        r.renderOrder = c->renderOrder();
        r.hierarchy = HierarchyPath(g->gameObject());
        // Counts from the size of the whole list, which may already hold hits from other
        // raycasters, so the index stays unique across them.
        r.index = static_cast<int>(resultAppendList.size());
        resultAppendList.push_back(std::move(r));
    }
}

}  // namespace platform
