// View corners of a perspective camera.
#include "game/character/CameraView.h"

#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/core/Transform.h"

// Until this has run, tx is null and GetCorners returns four zero vectors.
void CameraView::Start() {
    if (!theCamera) theCamera = platform::Ref<platform::Camera>(platform::Camera::main());
    tx = theCamera ? &theCamera->transform() : nullptr;
}

// tx is a plain pointer into the camera's object and can't tell when that is destroyed. This must
// run before tx is used: it clears tx once the Ref reports the camera gone.
platform::Camera* CameraView::Live() {
    platform::Camera* camera = theCamera.Get();
    if (!camera) tx = nullptr;
    return camera;
}

std::array<glm::vec3, 4> CameraView::GetCorners(float distance) {
    platform::Camera* camera = Live();
    if (!camera || !tx) return {};
    // Half the view's height at that distance: a field of view of 60 and a distance of 10 give
    // tan(30) * 10, about 5.77. Half the width follows from the aspect, about 10.26 at 16:9.
    const float h = std::tan(glm::radians(camera->fieldOfView()) * 0.5f) * distance;
    const float w = camera->aspect() * h;
    const glm::vec3 centre = tx->position() + tx->forward() * distance;
    const glm::vec3 right = tx->right(), up = tx->up();
    return {centre - right * w + up * h, centre + right * w + up * h, centre - right * w - up * h,
            centre + right * w - up * h};
}

// Measures along world x and y, so the figures equal the view's real size only while its axes line
// up with the world's. Without a camera both are 0.
void CameraView::GetViewWightHeight(float dis, float& width, float& height) {
    const std::array<glm::vec3, 4> c = GetCorners(dis);
    width = std::abs(c[1].x - c[0].x);
    height = std::abs(c[2].y - c[0].y);
}

// Takes real lengths between corners, so the camera's rotation doesn't matter. The distance is
// measured from this component, not from the camera.
void CameraView::GetViewWightHeight(const glm::vec3& target, float& width, float& height) {
    const std::array<glm::vec3, 4> c = GetCorners(glm::distance(transform().position(), target));
    width = glm::distance(c[1], c[0]);
    height = glm::distance(c[2], c[0]);
}
