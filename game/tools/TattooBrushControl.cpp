// The laser: contact test, beam and eyes, the body's follow, the hint switched off at first use.
#include "game/tools/TattooBrushControl.h"

#include <glm/geometric.hpp>

#include "game/config/LevelConfig.h"
#include "game/config/PhoneData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/tools/RoleProperty.h"
#include "game/tools/ToolMotion.h"
#include "game/ui/UIGame_Tattoo.h"
#include "platform/camera/Camera.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/tween/Tweens.h"

// Moves the laser body toward the point hit under the tip and lets it paint only once it has come
// close enough. The contact test uses the body's position from before this frame's move, so the
// beam lights only after the body has caught up with the skin. The touch hooks set the target
// rotation and the panel's marker, while this method does all the easing, and the first
// application also ends the part's hint.
void TattooBrushControl::OnUpdate() {
    // Contact decides painting for the next frame: the paint step of this frame has already run.
    const bool contact = platform::Input::GetPointer() && hitInfo.collider && WrinkleModel &&
                         glm::distance(WrinkleModel->position(), hitInfo.point) < minDis;
    isAbutt = contact;
    isDisabled = contact;
    // The beam's own active state serves as the memory of the last frame, so the eye events are
    // posted only when contact changes. Without a beam object no eye event is sent from here.
    if (rayModel && isDisabled != rayModel->activeSelf()) {
        EventManager::PostEvent(isDisabled ? EventKey::GameRoleCloseAllEyes : EventKey::GameRoleOpenAllEyes);
        rayModel->SetActive(isDisabled);
    }
    // With nothing under the tip, the body returns to the tool's own position.
    ModelTargetPos = hitInfo.collider ? hitInfo.point : transform().position();
    if (platform::Transform* body = WrinkleModel.Get()) {
        const float k = movespeed * platform::Time::deltaTime();
        body->SetPosition(ToolMotion::Lerp(body->position(), ModelTargetPos, k));
        body->SetLocalRotation(ToolMotion::Lerp(body->localRotation(), ModelTargetRot, k));
    }
}

void TattooBrushControl::OnTouchDown() {
    BrushControl::OnTouchDown();
    if (UIGame_Tattoo* panel = UIGame_Tattoo::Main()) panel->RayActive(true);
}

void TattooBrushControl::OnTouchUpdate() {
    ModelTargetRot = platform::EulerToQuat({-20.0f, 0.0f, 0.0f});
    // The marker follows the eased body and not the finger, so it stays on the visible laser.
    if (UIGame_Tattoo* panel = UIGame_Tattoo::Main())
        if (platform::Camera* camera = platform::Camera::main(); camera && WrinkleModel)
            panel->UpdateRayPos(glm::vec2(camera->WorldToScreenPoint(WrinkleModel->position())));
}

void TattooBrushControl::OnTouchUp() {
    ModelTargetPos = transform().position();
    ModelTargetRot = platform::EulerToQuat({-60.0f, -90.0f, 0.0f});
    EventManager::PostEvent(EventKey::GameRoleEyeLookIder);
    if (UIGame_Tattoo* panel = UIGame_Tattoo::Main()) panel->RayActive(false);
}

void TattooBrushControl::OnApply() {
    // OnApply can run many times in a step; the flag limits the hint lookup and switch to the
    // first.
    if (!isOnceUse) {
        // The step's part; outside a level's step, the part the mode made touchable.
        const LevelConfig* config = GameStateMgr::Instance()->CurConfig();
        if (RoleProperty* role = RoleProperty::Customer())
            role->StopHintTex(config ? config->tattooConfig.partType : role->CurUseEPartType, EGameLevelMode::Tattoo);
        isOnceUse = true;
    }
    if (PhoneData* phone = GameIo::PhoneData()) phone->HapticUpdate(platform::HapticTypes::LightImpact, 0.01f, 0.03f);
}

void TattooBrushControl::ExitGameMode() {
    // Set before the fade starts, so the tool already counts as leaving during the 0.15 seconds it
    // remains.
    isDestroy = true;
    // The completion callback holds a reference instead of this, so it does not depend on the
    // component.
    platform::Ref<platform::GameObject> self(&gameObject());
    platform::Tweens::To([] { return 1.0f; }, [this](float v) { SetFade(v); }, 0.0f, 0.15f)
        .SetLink(gameObject())
        .OnComplete([self] { platform::GameObject::Destroy(self.Get()); });
    if (UIGame_Tattoo* panel = UIGame_Tattoo::Main()) panel->RayActive(false);
}
