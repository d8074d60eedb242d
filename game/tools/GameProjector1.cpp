// The beam: switching, the box that follows the skin and grows with its distance, the broadcast.
#include "game/tools/GameProjector1.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/config/PhoneData.h"
#include "game/core/GameIo.h"
#include "game/tools/ProjectorModelCanvas.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"

// While the device is active, each frame casts the beam, moves the box to the height of the hit,
// resizes it and posts it to ProjectorModelCanvas. The reveal is posted only when the beam gains
// or loses the skin, which lastRayRes tracks between frames and OnActive resets. Awake runs
// InitRay first, so the beam's ranges are set before any frame uses them, and a missing reference
// is only logged.
void GameProjector1::Awake() {
    InitRay();
    const char* missing = !RayStart ? "beam start ('RayStart')" : !ProjectorArea ? "box centre ('ProjectorArea')"
                                                               : !AreaSize     ? "box size ('AreaSize')"
                                                               : !root         ? "height space ('root')"
                                                                               : nullptr;
    if (missing)
        platform::Log::Error("GameProjector1 on '" + gameObject().name() +
                             "' (Assets/Resources/Model/GameProjector.prefab): no " + missing +
                             "; the box is not shown, the scan still ends at the device");
}

void GameProjector1::InitRay() {
    rayDirection = {0.0f, -1.0f, 0.0f};
    rayLayerMask = 8;
    rayDistance = 1.0f;
    minAreaSize = glm::vec3(0.025f);
    maxAreaSize = glm::vec3(0.075f);
    minHeight = -0.12f;
    maxHeight = -0.015f;
    areaHight = 0.1f;
}

void GameProjector1::IsActive(bool active) {
    // Repeated calls with the same value stop here, so the haptic does not replay.
    if (active == isActive) return;
    isActive = active;
    OnActive(active);
}

void GameProjector1::OnActive(bool active) {
    if (active)
        if (PhoneData* phone = GameIo::PhoneData()) phone->OnceHaptic(platform::HapticTypes::MediumImpact);
    if (platform::GameObject* fx = effects.Get()) fx->SetActive(active);
    // Update does no beam work once inactive, so a reveal still showing must be ended here.
    // Clearing lastRayRes then lets the first hit after the next switch-on post it again.
    if (!active && lastRayRes) ProjectorModelCanvas::PostFadeData(kRevealMode, false);
    lastRayRes = false;
    curHit = platform::RaycastHit{};
    if (platform::GameObject* screen = LEDScreen.Get()) screen->SetActive(active);
}

void GameProjector1::Update() {
    if (isActive) UpdateProjectorData();
}

void GameProjector1::UpdateProjectorData() {
    platform::Transform* start = RayStart.Get();
    platform::Transform* area = ProjectorArea.Get();
    if (!start || !area) return;
    ray.origin = start->position();
    ray.direction = glm::normalize(start->TransformDirection(rayDirection));
    curHit = platform::RaycastHit{};
    // rayLayerMask is a layer number, so 8 becomes the mask 256.
    if (auto hit = platform::Physics::Raycast(ray, rayDistance, 1 << rayLayerMask)) curHit = *hit;
    const bool hitNow = static_cast<bool>(curHit.collider);
    if (hitNow && root) {
        glm::vec3 local = area->localPosition();
        // Only y is taken from the hit, measured in root's space; the box keeps its local x and z.
        local.y = root->InverseTransformPoint(curHit.point).y;
        area->SetLocalPosition(local);
        UpdateProjector1Area();
    }
    // The inverse takes world points into the box's space. Its scale is the device's own; the box
    // size travels separately in the same call.
    const glm::mat4 box = glm::translate(glm::mat4(1.0f), area->position()) * glm::mat4_cast(area->rotation()) *
                          glm::scale(glm::mat4(1.0f), transform().localScale());
    // Posted on a miss too, with the box where the last hit left it.
    ProjectorModelCanvas::PostData(AreaSize ? AreaSize->localScale() : glm::vec3(0.0f), glm::inverse(box));
    if (hitNow && !lastRayRes) ProjectorModelCanvas::PostFadeData(kRevealMode, true);
    if (!hitNow && lastRayRes) ProjectorModelCanvas::PostFadeData(kRevealMode, false);
    lastRayRes = hitNow;
}

void GameProjector1::UpdateProjector1Area() {
    platform::Transform* area = ProjectorArea.Get();
    platform::Transform* size = AreaSize.Get();
    if (!area || !size) return;
    const float y = area->localPosition().y;
    // f is 0 at maxHeight and 1 at minHeight. For y = -0.0675 it is 0.0525 / 0.105 = 0.5, giving a
    // width of 0.025 + 0.05 * 0.5 = 0.05. f is not clamped, so a height below minHeight gives a
    // box larger than maxAreaSize.
    const float f = std::fabs((y - maxHeight) / (maxHeight - minHeight));
    const glm::vec3 s = minAreaSize + (maxAreaSize - minAreaSize) * f;
    size->SetLocalScale({s.x, areaHight, s.z});
}
