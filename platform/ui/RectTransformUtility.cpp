// Screen point to rectangle conversions.
#include "platform/ui/RectTransformUtility.h"

#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

namespace platform {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                                              const Camera* camera, glm::vec3& worldPoint) {
    Ray ray;
    if (camera) {
        ray = camera->ScreenPointToRay(screenPoint);
    } else {
        ray.origin = {screenPoint.x, screenPoint.y, -100.0f};
        ray.direction = {0.0f, 0.0f, 1.0f};
    }
    const Transform& t = rect.transform();
    glm::vec3 normal = t.rotation() * glm::vec3(0, 0, 1);
    glm::vec3 origin = t.position();
    float denom = glm::dot(normal, ray.direction);
    if (std::abs(denom) < 1e-8f) return false;
    float distance = glm::dot(origin - ray.origin, normal) / denom;
    // Overlay rays start in front of every overlay canvas, so only a camera ray can miss behind.
    if (camera && distance < 0) return false;
    worldPoint = ray.origin + ray.direction * distance;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                                              const Camera* camera, glm::vec2& localPoint) {
    // The ray taken into the rectangle's space once, then met with its z = 0 plane: one walk of the
    // parent chain per test, which is what pointer raycasts over many graphics pay for.
    Ray ray;
    if (camera) {
        ray = camera->ScreenPointToRay(screenPoint);
    } else {
        ray.origin = {screenPoint.x, screenPoint.y, -100.0f};
        ray.direction = {0.0f, 0.0f, 1.0f};
    }
    glm::mat4 toLocal = rect.transform().worldToLocalMatrix();
    glm::vec3 origin = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    glm::vec3 direction = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    if (std::abs(direction.z) < 1e-12f) return false;
    float t = -origin.z / direction.z;
    if (camera && t < 0) return false;
    localPoint = glm::vec2(origin + direction * t);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint,
                                                        const Camera* camera) {
    glm::vec2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    return rect.rect().Contains(local);
}

glm::vec2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const glm::vec3& world) {
    if (!camera) return glm::vec2(world);
    return glm::vec2(camera->WorldToScreenPoint(world));
}

}  // namespace platform
