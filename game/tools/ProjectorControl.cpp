// The projector's arrival, its rail, and the end of the scan.
#include "game/tools/ProjectorControl.h"

#include <algorithm>

#include "game/config/PhoneData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/core/InjectionModeData.h"
#include "game/core/WaitForTheDelay.h"
#include "game/tools/GameProjector1.h"
#include "game/tools/RoleProperty.h"
#include "game/tools/ToolMotion.h"
#include "game/tools/UpdateMesh.h"
#include "game/ui/UIGameInjection.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/tween/Tweens.h"

using platform::Input;

// Caches the mode on the first successful cast; while the current mode is of another type the
// result is null and the next call tries again.
InjectionModeData* ProjectorControl::Data() {
    if (!data) data = std::dynamic_pointer_cast<InjectionModeData>(GameStateMgr::Instance()->GameModeData);
    return data.get();
}

glm::vec3 ProjectorControl::RailPoint() const {
    // The rail is covered by lerp from 0 to 0.5. The default 0.25 gives t = 0.5, the midpoint,
    // with z at -2.69225.
    const float t = std::clamp(2.0f * lerp, 0.0f, 1.0f);
    return v1 + (v2 - v1) * t;
}

void ProjectorControl::Awake() {
    if (!GameProjector) GameProjector = GetComponent<::GameProjector1>();
    if (!GameProjector)
        platform::Log::Error("ProjectorControl on '" + gameObject().name() +
                             "': no GameProjector1; the scan ends where the device stands");
    // The scan hint is shown two seconds after Awake, on a timer of its own, and is skipped when
    // no panel exists then.
    WaitForTheDelay::WaitTime(this, 2.0f, [] {
        if (UIGameInjection* panel = UIGameInjection::Main())
            panel->HitState(InjectionModeData::EGameState::ScanArea, true);
    });
}

void ProjectorControl::Start() {
    const glm::vec3 p = RailPoint();
    // Starts half a unit toward negative x from the rail point, so the tween slides the device in
    // sideways.
    transform().SetPosition(p + glm::vec3(-0.5f, 0.0f, 0.0f));
    platform::Ref<ProjectorControl> self(this);
    platform::Tweens::Move(transform(), p, 1.0f).OnComplete([self] {
        ProjectorControl* control = self.Get();
        if (!control) return;
        // Update ignores touches until this is set; a drag during the arrival would fight the
        // tween over the position.
        control->isInit = true;
        if (RoleProperty* role = RoleProperty::Customer())
            if (UpdateMesh* mesh = role->upMesh.Get()) mesh->OnUpdateMesh();
    });
}

void ProjectorControl::Update() {
    if (!isInit) return;
    isTouch = Input::GetPointer();
    // The press is tested first because the pointer also counts as held on that frame; OnTouchDown
    // must record lastInputPos before OnTouchUpdate measures from it.
    if (Input::GetPointerDown())
        OnTouchDown();
    else if (isTouch)
        OnTouchUpdate();
    else if (Input::GetPointerUp())
        OnTouchUp();
    if (platform::Transform* model = Model.Get())
        model->SetLocalRotation(
            ToolMotion::Lerp(model->localRotation(), targetRot, movespeed * platform::Time::deltaTime()));
    if (waitDetory && platform::Time::time() > detoryTime) Destory();
}

void ProjectorControl::OnTouchDown() {
    // A new touch within the second cancels the pending end, and the scan goes on.
    waitDetory = false;
    if (PhoneData* phone = GameIo::PhoneData()) phone->OnceHaptic(platform::HapticTypes::Selection);
    lastInputPos = Input::pointerPosition();
    if (::GameProjector1* projector = GameProjector.Get()) projector->IsActive(true);
}

void ProjectorControl::OnTouchUpdate() {
    const glm::vec3 pointer = Input::pointerPosition();
    // Travel is a share of the screen height: on a screen 1920 high, 480 upward adds 0.25, taking
    // t from 0.5 to 1. Beyond the rail's ends lerp keeps changing while the device stays put.
    lerp += (pointer.y - lastInputPos.y) / static_cast<float>(platform::Screen::height());
    transform().SetPosition(RailPoint());
    lastInputPos = pointer;
}

void ProjectorControl::OnTouchUp() {
    waitDetory = true;
    detoryTime = platform::Time::time() + 1.0f;
}

void ProjectorControl::Destory() {
    waitDetory = false;
    ::GameProjector1* projector = GameProjector.Get();
    const platform::Transform* area = projector && projector->ProjectorArea ? projector->ProjectorArea.Get() : nullptr;
    InjectionModeData* mode = Data();
    if (mode) {
        // Stored before SetGameState, so the position is in place when the mode enters the
        // injection area. Without a box the device's own position is used.
        mode->bloodPos = area ? area->position() : transform().position();
        mode->SetGameState(InjectionModeData::EGameState::InjectionArea);
    }
    EventManager::PostEvent(EventKey::ProjectorDone);
    platform::GameObject::Destroy(&gameObject());
}
