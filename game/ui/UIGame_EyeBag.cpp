// The eye-bag step's marker panel.
#include "game/ui/UIGame_EyeBag.h"

#include "game/ui/UIPanelTools.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace {

// Turns world positions into places on the UI in two steps: the main camera gives screen pixels,
// then the camera that ConversionCamera picks for the canvas takes those pixels onto the panel.
// The tool's marker gets a world position on the panel's plane, while the eye markers get local
// points of the panel area. Awake publishes the panel for Main() and warns when the area or
// rayImage is missing; the later calls skip a missing reference.
constexpr const char* kPanel = "UIGame_EyeBag";
platform::Ref<UIGame_EyeBag> s_Main;

// Where the main camera shows a world point, in screen pixels (the point itself without a camera).
glm::vec2 ScreenOf(const glm::vec3& worldPoint) {
    return platform::RectTransformUtility::WorldToScreenPoint(platform::Camera::main(), worldPoint);
}

}  // namespace

UIGame_EyeBag* UIGame_EyeBag::Main() { return s_Main.Get(); }

void UIGame_EyeBag::Awake() {
    s_Main = platform::Ref<UIGame_EyeBag>(this);
    UIPanelTools::Require(RectTransform.Get(), kPanel, "RectTransform");
    UIPanelTools::Require(rayImage.Get(), kPanel, "rayImage");
}

glm::vec3 UIGame_EyeBag::GetEyePos(const glm::vec3& worldPoint) const {
    const glm::vec2 screen = ScreenOf(worldPoint);
    // Without a panel area this start value is the answer: screen pixel (300, 200) comes back as
    // (300, 200, 0).
    glm::vec3 onPlane(screen, 0.0f);
    if (const platform::RectTransform* area = RectTransform.Get())
        platform::RectTransformUtility::ScreenPointToWorldPointInRectangle(
            *area, screen, UIPanelTools::ConversionCamera(area->gameObject()), onPlane);
    return onPlane;
}

glm::vec2 UIGame_EyeBag::GetEyePos(const glm::vec3& worldPoint, const platform::RectTransform& rect) const {
    glm::vec2 local;
    if (!platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            rect, ScreenOf(worldPoint), UIPanelTools::ConversionCamera(rect.gameObject()), local))
        return kNoPoint;
    return local;
}

void UIGame_EyeBag::UpdateRayPos(const glm::vec3& worldPoint) {
    if (rayImage) rayImage->transform().SetPosition(GetEyePos(worldPoint));
}

void UIGame_EyeBag::RayActive(bool active) {
    if (rayImage) rayImage->SetActive(active);
}

void UIGame_EyeBag::UpdateEyePos(const glm::vec3& left, const glm::vec3& right) {
    const platform::RectTransform* area = RectTransform.Get();
    if (!area) return;
    // When a point cannot be converted GetEyePos answers kNoPoint, so that eye's marker moves to
    // (999, 999) instead of staying where it was.
    if (leftEye) leftEye->SetAnchoredPosition(GetEyePos(left, *area));
    if (rightEye) rightEye->SetAnchoredPosition(GetEyePos(right, *area));
}
