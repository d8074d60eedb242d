// Pointer rays into the physics scene.
#include "platform/ui/PhysicsRaycaster.h"

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/GraphicRaycaster.h"

namespace platform {

// Turns the pointer position into a ray from the Camera on the same object and appends a
// RaycastResult for each collider hit it keeps. Without an active, enabled camera, or with the
// pointer outside its viewport, the caller's list stays untouched. Canvas ordering fields keep
// their defaults, as these hits belong to no canvas.
Camera* PhysicsRaycaster::eventCamera() const { return GetComponent<Camera>(); }

void PhysicsRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) {
    Camera* camera = eventCamera();
    if (!camera || !camera->isActiveAndEnabled()) return;
    glm::vec3 viewport = camera->ScreenToViewportPoint(glm::vec3(eventData.position, 0.0f));
    if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1) return;
    Ray ray = camera->ScreenPointToRay(eventData.position);
    float reach = camera->farClipPlane() - camera->nearClipPlane();
    // A layer must be in both masks; the default eventMask of -1 has all bits set, so the camera's
    // mask alone decides.
    std::vector<RaycastHit> hits = Physics::RaycastAll(ray, reach, eventMask & camera->cullingMask());
    int kept = 0;
    for (const RaycastHit& hit : hits) {
        Collider* collider = hit.collider.Get();
        if (!collider) continue;
        // Hits whose collider is gone were skipped above and do not use up the limit.
        if (maxRayIntersections > 0 && kept >= maxRayIntersections) break;
        RaycastResult r;
        r.gameObject = Ref<GameObject>(&collider->gameObject());
        r.module = Ref<BaseRaycaster>(this);
        r.distance = hit.distance;
        r.worldPosition = hit.point;
        r.worldNormal = hit.normal;
        r.screenPosition = eventData.position;
        // Counts what is already in the shared list: with three results there, this one gets index
        // 3.
        r.index = static_cast<int>(resultAppendList.size());
        resultAppendList.push_back(std::move(r));
        ++kept;
    }
}

}  // namespace platform
