// The eye-bag step's panel: the marker under the tool, placed from the tool's world position, and
// the eye markers.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "framework/ui/UIGameBase.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
class RectTransform;
}  // namespace platform

class UIGame_EyeBag : public TavoBasic::UI::UIGameBase {
public:
    // What GetEyePos(point, rect) answers when the point cannot be converted.
    static constexpr glm::vec2 kNoPoint{999.0f, 999.0f};

    platform::Ref<platform::GameObject> rayImage;
    platform::Ref<platform::RectTransform> RectTransform;
    platform::Ref<platform::RectTransform> leftEye, rightEye;  // markers over the customer's eyes

    // The live panel (set when it is created), or null.
    static UIGame_EyeBag* Main();

    void Awake() override;

    // World point of the tool; the marker goes to its place on the UI plane.
    void UpdateRayPos(const glm::vec3& worldPoint);
    void RayActive(bool active);
    void UpdateEyePos(const glm::vec3& left, const glm::vec3& right);
    // The point of the UI plane that shows `worldPoint` where the main camera sees it.
    glm::vec3 GetEyePos(const glm::vec3& worldPoint) const;
    // The local point of `rect` under `worldPoint` as the main camera sees it; kNoPoint on failure.
    glm::vec2 GetEyePos(const glm::vec3& worldPoint, const platform::RectTransform& rect) const;
};
