// Conversions between screen points and RectTransform local points, through a camera or, for
// overlay canvases, with screen pixels as world units.
#pragma once

#include <glm/glm.hpp>

namespace platform {

class Camera;
class RectTransform;

struct RectTransformUtility {
    // Where the ray through `screenPoint` meets the rectangle's plane, in its local units (relative to
    // its pivot). `camera` null: the screen point is taken as a world point at z 0 looking along +Z
    // (overlay canvases). False when the ray runs parallel to the plane or meets it behind the camera.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                                   const Camera* camera, glm::vec2& localPoint);
    // The same in world space.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                                   const Camera* camera, glm::vec3& worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera);
    // A world point on the screen (z dropped); overlay (null camera): x and y as they are.
    static glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& world);
};

}  // namespace platform
