// Camera shots by scene type, the touch zoom and the sway of the rig.
#include "game/character/CameraControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/ui/UIFade.h"
#include "game/character/GameSceneManager.h"
#include "game/config/CameraConfig.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/core/Util.h"
#include "platform/camera/Camera.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/tween/Tweens.h"

namespace {
// Below this the rig already faces the shot's way (Euler read-back carries rounding noise).
constexpr float kSameRotationDegrees = 1e-3f;

// Looks the set up at the moment of the call, because a fade runs this later, when the scene
// manager or the model may be gone; then nothing happens.
void ShowSite(bool show) {
    if (GameSceneManager* scene = GameIo::SceneManager())
        if (platform::GameObject* site = scene->SiteModel.Get()) site->SetActive(show);
}
}  // namespace

void CameraControl::Awake() {
    // A camera assigned in the scene wins; the search among the children is only the fallback.
    if (!Camera) Camera = platform::Ref<platform::Camera>(gameObject().GetComponentInChildren<platform::Camera>(true));
    EventManager::RegisterEvent(EventKey::EnterGameMode, EventListener::Of(this, &CameraControl::OnEnterGameMode));
}

void CameraControl::OnDestroy() {
    EventManager::UnregisterEvent(EventKey::EnterGameMode, EventListener::Of(this, &CameraControl::OnEnterGameMode));
}

void CameraControl::OnEnterGameMode(EventMessageArgs*) { ZoomIn(false); }

void CameraControl::Update() {
    // If press and release fall in the same frame, the zoom-out wins: it is called second and
    // ZoomIn kills the tween just started.
    if (platform::Input::GetPointerDown()) ZoomIn(true);
    if (platform::Input::GetPointerUp()) ZoomIn(false);
}

// Applies a shot: a cut jumps to its start pose, then position, rotation and field of view are
// tweened over the shot's time. An unknown type shows a dialog and leaves the running shot and
// lastType untouched.
void CameraControl::DoCameraConfig(ESceneType type) {
    const CameraConfig::Dictionary& shots = CameraConfig::ConfigDic();
    auto it = shots.find(type);
    if (it == shots.end() || !it->second) {
        Util::EditorDisplayDialog("找不到此镜头配置：" + std::string(EnumName(type)), "", nullptr, nullptr);
        return;
    }
    // Asking for the current shot again neither restarts its tweens nor sets up another
    // completion. lastType starts as UIHall, so a first request for UIHall counts as a repeat.
    if (type == lastType) return;
    lastType = type;
    // The member shares ownership, which keeps the shot alive for the reference taken below.
    config = it->second;
    const CameraConfig& shot = *config;
    platform::Transform& rig = transform();
    platform::Camera* camera = Camera.Get();

    // Only the starting pose is set here; the tweens below still carry the rig on to the final
    // one.
    if (shot.CameraType == ECameraType::Cut) {
        rig.SetPosition(shot.lastPos);
        rig.SetEulerAngles(shot.LastRot);
        if (camera) camera->SetFieldOfView(shot.FOV);
    }
    const bool showSite = !shot.isCloseSite;
    TavoBasic::UI::UIFade* fade = TavoBasic::UI::UIFade::main.Get();
    if (shot.CameraType == ECameraType::ZoomInFade && fade && fade->image) {
        // The lead is taken off the shot's time: a 1 s shot gives 0.7, while a 0.2 s shot would
        // give -0.1 and is held at 0. The flag is captured by value because the callback outlives
        // this call.
        fade->DoOneFade(std::max(0.0f, shot.time - kFadeLead), kFadeOut, [showSite] { ShowSite(showSite); });
    } else {
        // Without a curtain a fade cut shows or hides the set at once, like the other kinds.
        ShowSite(showSite);
    }

    const glm::quat target = platform::EulerToQuat(shot.rot);
    // Angle between the two rotations: the dot product is the cosine of half of it, so 0.7071
    // gives 90 degrees. The absolute value treats a quaternion and its negation as equal, and the
    // minimum guards acos against rounding above 1.
    const float turn = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(rig.rotation(), target)))));
    if (turn > kSameRotationDegrees) {
        rotTween.Kill();
        rotTween = platform::Tweens::Rotate(rig, shot.rot, shot.time);
    }
    if (camera && camera->fieldOfView() != shot.FOV) {
        fovTween.Kill();
        fovTween = platform::Tweens::FieldOfView(*camera, shot.FOV, shot.time);
    }
    moveTween.Kill();
    // Started for every shot that gets this far, even if the rig is already in place, because
    // OnCameraMoveOver hangs on its completion.
    moveTween = platform::Tweens::Move(rig, shot.pos, shot.time)
                    .SetEase(shot.moveCurve)
                    .OnComplete([owner = platform::Ref<CameraControl>(this)] {
                        CameraControl* live = owner.Get();
                        // The rig may have been destroyed while the tween ran, so it is looked up
                        // again through the Ref.
                        if (!live || !live->OnCameraMoveOver) return;
                        // The callback is taken out and the member cleared before the call. The
                        // callback can then store a new OnCameraMoveOver, or start the next shot,
                        // without having it erased afterwards.
                        std::function<void()> done = std::move(live->OnCameraMoveOver);
                        live->OnCameraMoveOver = nullptr;
                        done();
                    });
}

// Shares fovTween with the shots, so whichever asks last decides the field of view.
void CameraControl::DoCameraFOV(float fov, float time) {
    fovTween.Kill();
    if (platform::Camera* camera = Camera.Get()) fovTween = platform::Tweens::FieldOfView(*camera, fov, time);
}

// Moves only the child camera, along its local z axis, so the zoom adds to whatever the rig is
// doing. In Injection mode a press heads for (0, 0, 0.05); release heads back to the rig's origin.
void CameraControl::ZoomIn(bool isIn) {
    cameraMove.Kill();
    platform::Camera* camera = Camera.Get();
    if (!camera) return;
    platform::Transform& lens = camera->transform();
    if (isIn) {
        cameraMove = platform::Tweens::LocalMove(lens, glm::vec3(0.0f, 0.0f, 1.0f) * GetTouchDis(), touchMoveIn)
                         .SetEase(touchMoveCurve);
    } else {
        cameraMove = platform::Tweens::LocalMove(lens, glm::vec3(0.0f), touchMoveOut);
    }
}

float CameraControl::GetTouchDis() const {
    switch (GameStateMgr::Instance()->GameMode) {
        case EGameLevelMode::Injection: return 0.05f;
        case EGameLevelMode::Tattoo:
        case EGameLevelMode::Wrinkle:
        case EGameLevelMode::EyeBag: return 0.3f;
        // These two share the default of 0.5 with any mode not listed.
        case EGameLevelMode::ShaveArmpits:
        case EGameLevelMode::None: break;
    }
    return 0.5f;
}

// The duration is fixed, so a longer way means a faster sway.
void CameraControl::HorAnim(float endx) {
    horAnim.Kill();
    horAnim = platform::Tweens::MoveX(transform(), endx, kSwayTime);
}
