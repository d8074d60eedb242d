// Cameras: projection settings, the main camera and the list of cameras, conversions between world,
// viewport and screen points. Start here for anything that turns a pointer into a ray.
//
// Conventions:
//   - A camera looks along its transform's forward (+Z) with its up (+Y); screen x grows along the
//     camera's right (+X), screen y along its up.
//   - Screen points are pixels with the origin at the bottom-left; viewport points are 0..1 with the
//     same origin. In both, z is the distance in world units in front of the camera (along forward).
//   - The camera covers the whole screen (Screen::width() x Screen::height()); the aspect follows the
//     screen unless SetAspect fixed it.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ray.h"

namespace platform {

class Camera : public Component {
public:
    // The first active and enabled camera tagged "MainCamera" (in the order cameras were enabled),
    // or nullptr.
    static Camera* main();
    // Every active and enabled camera, in the order they were enabled.
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();

    // Vertical field of view in degrees (perspective cameras). Clamped to [0.00001, 179].
    float fieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return m_Near; }
    void SetNearClipPlane(float distance) { m_Near = distance; }
    float farClipPlane() const { return m_Far; }
    void SetFarClipPlane(float distance) { m_Far = distance; }

    // Orthographic cameras: `orthographicSize` is half the view height in world units.
    bool orthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic) { m_Orthographic = orthographic; }
    float orthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float halfHeight) { m_OrthographicSize = halfHeight; }

    // Colour the view is cleared to (RGBA, 0..1).
    const glm::vec4& backgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const glm::vec4& color) { m_BackgroundColor = color; }

    // Draw order among cameras (lower first) and the layers it draws; kept for the renderer.
    float depth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    int cullingMask() const { return m_CullingMask; }
    void SetCullingMask(int mask) { m_CullingMask = mask; }

    // Width over height. Follows the screen until SetAspect; ResetAspect follows it again.
    float aspect() const;
    void SetAspect(float aspect) { m_Aspect = aspect; }
    void ResetAspect() { m_Aspect = 0.0f; }
    int pixelWidth() const;
    int pixelHeight() const;

    // Conversions. Screen and viewport z is the distance in front of the camera (see above); a world
    // point behind the camera comes back with a negative z (and mirrored x, y).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    // A ray from the near plane through the screen (or viewport) point; z of the point is ignored.
    // Perspective rays start at the camera's position; orthographic rays run parallel to forward.
    Ray ScreenPointToRay(const glm::vec3& screen) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const { return ScreenPointToRay(glm::vec3(screen, 0.0f)); }
    Ray ViewportPointToRay(const glm::vec3& viewport) const;

    // Matrices for the renderer, in the usual GL form: the view space looks down -Z with +X along the
    // camera's right, so worldToCameraMatrix is a reflection of the transform's pose (its determinant
    // is negative): triangle winding flips, and the renderer picks its front-face rule accordingly.
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 cameraToWorldMatrix() const;
    glm::mat4 projectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~Camera() override;

private:
    // Camera-space point (x along right, y along up, z along forward) to viewport and back.
    glm::vec3 CameraToViewport(const glm::vec3& cam) const;
    glm::vec3 ViewportToCamera(const glm::vec3& viewport) const;
    void Unlist();

    float m_FieldOfView = 60.0f;
    float m_Near = 0.3f;
    float m_Far = 1000.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    glm::vec4 m_BackgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    float m_Depth = 0.0f;
    int m_CullingMask = -1;
    float m_Aspect = 0.0f;  // 0: follow the screen
    bool m_Listed = false;
};

}  // namespace platform
