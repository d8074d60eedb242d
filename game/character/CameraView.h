// The corners of a camera's view at a distance, and the view's width and height there.
#pragma once

#include <array>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Camera;
class Transform;
}

// Nothing in the game drives it; a tool for placing things in view.
class CameraView : public platform::Component {
public:
    platform::Ref<platform::Camera> theCamera;  // the assigned camera, else the main camera at start
    platform::Transform* tx = nullptr;          // its transform

    // Upper-left, upper-right, lower-left, lower-right, at `distance` along the view direction.
    std::array<glm::vec3, 4> GetCorners(float distance);
    // Width: |x of corner 1 - x of corner 0|; height: |y of corner 2 - y of corner 0|.
    void GetViewWightHeight(float dis, float& width, float& height);
    // At the distance from this component to `target`, as distances between the same corners.
    void GetViewWightHeight(const glm::vec3& target, float& width, float& height);

    void Start() override;

private:
    platform::Camera* Live();
};
