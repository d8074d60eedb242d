// How the built-in player looks at the screen: where a thing is drawn, what the camera sees under a
// screen point, and whether a tap reaches a control. Reads the scene only; nothing here changes it.
#pragma once

#include <optional>

#include <glm/glm.hpp>

namespace platform {
class Camera;
class Collider;
class GameObject;
}  // namespace platform

namespace autoplay {

// A point of a surface the camera sees: the screen point it was seen through, where the ray met
// the surface, and the mesh's texture coordinate there.
struct SurfacePoint {
    glm::vec2 screen{0.0f};
    glm::vec3 world{0.0f};
    glm::vec2 uv{0.0f};
};

struct ScreenLook {
    // The camera the game draws the scene with, or null.
    static platform::Camera* Camera();
    // Where a world point is drawn (pixels, origin bottom-left); nothing when it is behind the camera.
    static std::optional<glm::vec2> OnScreen(const glm::vec3& world);
    // The camera ray through a screen point against the layers of `layerMask`, up to `maxDistance`:
    // the point it meets on `target`, if `target` is what it meets first (what lies in front hides
    // it, as it would from a person).
    static std::optional<SurfacePoint> Look(glm::vec2 screen, const platform::Collider& target, int layerMask,
                                            float maxDistance);

    // The centre of a control as its canvas shows it, when a tap there reaches the control now (it is
    // shown and nothing that catches touches lies over it); nothing otherwise.
    static std::optional<glm::vec2> TapPoint(const platform::GameObject& control);
};

}  // namespace autoplay
