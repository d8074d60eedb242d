// The player's eyes: projections, camera rays and UI hit tests.
#include "game/autoplay/ScreenLook.h"

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace autoplay {

platform::Camera* ScreenLook::Camera() { return platform::Camera::main(); }

std::optional<glm::vec2> ScreenLook::OnScreen(const glm::vec3& world) {
    platform::Camera* camera = Camera();
    if (!camera) return std::nullopt;
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    // z is the depth in front of the camera. A point behind it would still project to some x and
    // y, so the sign has to be tested before those are used.
    if (screen.z <= 0.0f) return std::nullopt;
    return glm::vec2(screen);
}

std::optional<SurfacePoint> ScreenLook::Look(glm::vec2 screen, const platform::Collider& target, int layerMask,
                                             float maxDistance) {
    platform::Camera* camera = Camera();
    if (!camera) return std::nullopt;
    platform::Ray ray = camera->ScreenPointToRay(screen);
    // With a unit direction, distances along the ray are world lengths, the measure `maxDistance`
    // is given in.
    ray.direction = glm::normalize(ray.direction);
    // The target alone first (most rays of a look miss it), then whether anything lies before it.
    auto onTarget = target.Raycast(ray, maxDistance);
    if (!onTarget) return std::nullopt;
    // The second ray stops just past the target's own hit: with the target met at 2.0 it reaches
    // 2.0001, so a collider at 2.5 is not considered. When this ray meets nothing, for instance
    // because the target's layer is not in the mask, the point still counts as seen.
    auto first = platform::Physics::Raycast(ray, onTarget->distance + 1e-4f, layerMask);
    if (first && first->collider.Get() != &target) return std::nullopt;
    return SurfacePoint{screen, onTarget->point, onTarget->textureCoord};
}

std::optional<glm::vec2> ScreenLook::TapPoint(const platform::GameObject& control) {
    if (!control.activeInHierarchy() || control.IsDestroying()) return std::nullopt;
    platform::RectTransform* rect = platform::RectTransform::Of(control);
    platform::Canvas* canvas = platform::Canvas::Of(control);
    if (!rect || !canvas) return std::nullopt;
    // The rectangle's centre is taken in local space because the transform's position is the
    // pivot, which may lie elsewhere: with the pivot on the left edge of a control 100 wide, the
    // centre is at x = 50.
    const glm::vec3 centre = rect->transform().TransformPoint(glm::vec3(rect->rect().center(), 0.0f));
    const glm::vec2 point = platform::RectTransformUtility::WorldToScreenPoint(canvas->eventCamera(), centre);
    platform::GameObject* top = platform::EventSystem::current().RaycastTop(point);
    if (!top) return std::nullopt;
    // The topmost object may be a child of the control, such as its label, so the comparison is
    // made with the object that would handle the click. A press handler is looked for only when no
    // click handler is found.
    platform::GameObject* receiver = platform::ExecuteEvents::GetEventHandler<platform::IPointerClickHandler>(top);
    if (!receiver) receiver = platform::ExecuteEvents::GetEventHandler<platform::IPointerDownHandler>(top);
    if (receiver != &control) return std::nullopt;
    return point;
}

}  // namespace autoplay
