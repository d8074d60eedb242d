// The smoothing tools' hooks: the one-second gate, the tilt, the head's turn and the face's follow.
#include "game/tools/SmoothingBrushControl.h"

#include <algorithm>

#include "game/character/GameSceneManager.h"
#include "game/character/PlayerBehaviour.h"
#include "game/config/PhoneData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/tools/ToolMotion.h"
#include "platform/core/Time.h"

namespace {

// Gates painting by how long the touch has lasted and animates the tool around it. Touch-down sets
// the time limit and the head's target turn, each touch update compares the clock with that limit
// and points the customer's face at the tool, and touch-up undoes both. OnUpdate does the easing,
// so the head also turns back after release.
PlayerBehaviour* Customer() {
    GameSceneManager* scene = GameIo::SceneManager();
    return scene ? scene->player.Get() : nullptr;
}

}  // namespace

void SmoothingBrushControl::OnTouchDown() {
    BrushControl::OnTouchDown();
    useCD = platform::Time::time() + kUseDelay;
    ModelTargetRot = platform::EulerToQuat({15.0f, 0.0f, 0.0f});
    PanelRayActive(true);
}

void SmoothingBrushControl::OnTouchUpdate() {
    // In spite of its name, the flag is true while the tool may paint: a touch at 4.0 turns it on
    // after 5.0.
    IsDisabled(platform::Time::time() > useCD);
    PanelUpdateRayPos();
    if (PlayerBehaviour* customer = Customer()) customer->FaceLookTarget(transform().position());
}

void SmoothingBrushControl::OnTouchUp() {
    ModelTargetRot = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    EventManager::PostEvent(EventKey::GameRoleResetFace);
    IsDisabled(false);
    PanelRayActive(false);
}

void SmoothingBrushControl::OnUpdate() {
    // With the default values, x = 0.1 gives -6 degrees, and x = -0.5 gives 30, which is clamped
    // to 15.
    const float tilt = std::clamp(transform().position().x * angleCV, -maxAngle, maxAngle);
    transform().SetLocalEulerAngles({0.0f, 0.0f, tilt});
    if (platform::Transform* head = Head())
        head->SetLocalRotation(
            ToolMotion::Lerp(head->localRotation(), ModelTargetRot, movespeed * platform::Time::deltaTime()));
}

void SmoothingBrushControl::OnApply() {
    if (PhoneData* phone = GameIo::PhoneData()) phone->HapticUpdate(platform::HapticTypes::LightImpact, 0.03f, 0.07f);
}

void SmoothingBrushControl::ExitGameMode() {
    BrushControl::ExitGameMode();
    PanelRayActive(false);
}

// Covers a tool destroyed in mid-touch, where OnTouchUp would not reset the face.
void SmoothingBrushControl::OnDestroy() { EventManager::PostEvent(EventKey::GameRoleResetFace); }
