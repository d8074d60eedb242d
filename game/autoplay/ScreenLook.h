// How the built-in player looks at the screen: where a thing is drawn, what the camera sees under a
// screen point, what colour a layer of the skin has there, and whether a tap reaches a control.
// Reads the scene only; nothing here changes it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace platform {
class Camera;
class Collider;
class GameObject;
class Material;
class Texture;
struct Aabb;
}  // namespace platform

namespace autoplay {

struct ScreenRect {
    glm::vec2 min{0.0f}, max{0.0f};
    bool empty() const { return max.x <= min.x || max.y <= min.y; }
};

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
    // The screen rectangle covered by a world box, clamped to the screen (empty when off screen).
    static ScreenRect RectOf(const platform::Aabb& box);

    // Looks at `rect` through a grid of screen points `step` pixels apart: a camera ray through each
    // against the layers of `layerMask` up to `maxDistance`; the hits on `target` are kept. What lies
    // in front of the target hides it, as it would from a person.
    static std::vector<SurfacePoint> Survey(const ScreenRect& rect, float step, const platform::Collider& target,
                                            int layerMask, float maxDistance);
    // The camera ray through a screen point: the point it meets on `target` first, if that is what
    // it meets first.
    static std::optional<SurfacePoint> Look(glm::vec2 screen, const platform::Collider& target, int layerMask,
                                            float maxDistance);

    // The texel of a material's texture property under a texture coordinate, placed with the
    // property's scale and offset as the skin shader samples it; nothing without a texture.
    static std::optional<glm::u8vec4> TexelAt(const platform::Material& material, std::string_view property,
                                              glm::vec2 uv);
    static glm::ivec2 TexelIndex(const platform::Texture& texture, glm::vec2 uv);

    // The centre of a control as its canvas shows it, when a tap there reaches the control now (it is
    // shown and nothing that catches touches lies over it); nothing otherwise.
    static std::optional<glm::vec2> TapPoint(const platform::GameObject& control);
};

}  // namespace autoplay
