// Cameras: the enabled-camera list, projections and point conversions.
#include "platform/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {

// Enabled cameras in the order they were enabled. Cameras leave it when disabled or destroyed.
std::vector<Camera*>& EnabledCameras() {
    // Built on first use, so it exists before any camera is added. It holds plain pointers and
    // owns nothing, which is why every camera has to take itself out.
    static std::vector<Camera*> list;
    return list;
}

constexpr float kMinFov = 0.00001f;
constexpr float kMaxFov = 179.0f;

}  // namespace

Camera* Camera::main() {
    // Being listed is not enough: a listed camera may be inactive or already being destroyed, so
    // both are tested at each call.
    for (Camera* c : EnabledCameras())
        if (c->gameObject().CompareTag("MainCamera") && c->isActiveAndEnabled() && !c->gameObject().IsDestroying())
            return c;
    return nullptr;
}

// Returns a copy, so a caller may enable or disable cameras while iterating over it.
std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : EnabledCameras())
        if (c->isActiveAndEnabled() && !c->gameObject().IsDestroying()) out.push_back(c);
    return out;
}

// Builds the filtered list to count it, so the cost grows with the number of cameras.
int Camera::allCamerasCount() { return static_cast<int>(allCameras().size()); }

void Camera::OnEnable() {
    // The flag keeps a repeated OnEnable from listing the camera twice. A camera enabled again
    // after being disabled goes to the end of the order.
    if (!m_Listed) {
        EnabledCameras().push_back(this);
        m_Listed = true;
    }
}

void Camera::OnDisable() { Unlist(); }
void Camera::OnDestroy() { Unlist(); }
// Last chance to leave the list, so that no dangling pointer stays in it if neither callback ran.
Camera::~Camera() { Unlist(); }

// Reached from disable, destroy and the destructor, often more than once for one camera; the flag
// makes later calls return at once.
void Camera::Unlist() {
    if (!m_Listed) return;
    auto& list = EnabledCameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_Listed = false;
}

// Keeps the half angle above 0 and below 90 degrees, where the tangent used by the conversions is
// positive and finite.
void Camera::SetFieldOfView(float degrees) { m_FieldOfView = std::clamp(degrees, kMinFov, kMaxFov); }

// Without a current engine there is no screen to ask, so a fixed 1080 x 1920 portrait size stands
// in, giving an aspect of 0.5625.
int Camera::pixelWidth() const { return Engine::TryCurrent() ? Screen::width() : 1080; }
int Camera::pixelHeight() const { return Engine::TryCurrent() ? Screen::height() : 1920; }

float Camera::aspect() const {
    // Any value of zero or less counts as unset and follows the screen.
    if (m_Aspect > 0.0f) return m_Aspect;
    const int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

// ---- conversions ----

glm::vec3 Camera::CameraToViewport(const glm::vec3& cam) const {
    // Half the view height at the point's depth: with 60 degrees and z = 10 it is tan(30°) * 10,
    // about 5.77. Behind a perspective camera it turns negative, which mirrors x and y. An
    // orthographic view has the same height at every depth.
    const float halfH = m_Orthographic ? m_OrthographicSize : std::tan(glm::radians(m_FieldOfView) * 0.5f) * cam.z;
    const float halfW = halfH * aspect();
    // At depth 0 (or with a zero-size view) the projection is undefined; report the centre rather
    // than infinities that would poison every later computation.
    if (halfH == 0.0f || halfW == 0.0f) return {0.5f, 0.5f, cam.z};
    return {cam.x / halfW * 0.5f + 0.5f, cam.y / halfH * 0.5f + 0.5f, cam.z};
}

// Inverse of CameraToViewport for non-zero extents. At z = 0 a perspective view has no extent, so
// every viewport point lands on the camera's position.
glm::vec3 Camera::ViewportToCamera(const glm::vec3& v) const {
    const float sx = (v.x - 0.5f) * 2.0f, sy = (v.y - 0.5f) * 2.0f;
    float halfH = m_Orthographic ? m_OrthographicSize : std::tan(glm::radians(m_FieldOfView) * 0.5f) * v.z;
    const float halfW = halfH * aspect();
    return {sx * halfW, sy * halfH, v.z};
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const Transform& t = transform();
    // Undoes the pose in reverse order: subtract the position, then rotate back. The transform's
    // scale plays no part, so depth stays in world units.
    const glm::quat inv = glm::inverse(t.rotation());
    return CameraToViewport(inv * (world - t.position()));
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const Transform& t = transform();
    return t.position() + t.rotation() * ViewportToCamera(viewport);
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
    const Transform& t = transform();
    const glm::quat rot = t.rotation();
    if (m_Orthographic) {
        // Orthographic rays differ only in origin: the viewport point shifts the start across the
        // near plane, and the direction is the camera's forward.
        const glm::vec3 cam = ViewportToCamera({viewport.x, viewport.y, m_Near});
        return {t.position() + rot * cam, glm::normalize(rot * glm::vec3(0, 0, 1))};
    }
    const glm::vec3 onNear = ViewportToCamera({viewport.x, viewport.y, m_Near});
    // The offset from the camera to the near-plane point also gives the direction, so the line of
    // the ray passes through the camera's position.
    const glm::vec3 dir = glm::normalize(rot * onNear);
    // The ray starts on the near plane, as picking should ignore what lies closer than that.
    return {t.position() + rot * onNear, dir};
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

// ---- matrices ----

glm::mat4 Camera::worldToCameraMatrix() const {
    // Camera space of GL: x right, y up, looking down -z. Our camera looks down +z, so flip z.
    const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    const Transform& t = transform();
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The inverse pose brings the point into camera space with +z ahead, and the flip comes last:
    // a point 5 units in front ends at z = -5.
    return flip * glm::inverse(pose);
}

glm::mat4 Camera::cameraToWorldMatrix() const { return glm::inverse(worldToCameraMatrix()); }

glm::mat4 Camera::projectionMatrix() const {
    if (m_Orthographic) {
        // The size is half the height, so size 5 at aspect 0.5625 spans -5..5 vertically and
        // -2.8125..2.8125 horizontally.
        const float h = m_OrthographicSize, w = h * aspect();
        return glm::ortho(-w, w, -h, h, m_Near, m_Far);
    }
    return glm::perspective(glm::radians(m_FieldOfView), aspect(), m_Near, m_Far);
}

}  // namespace platform
