// The scene camera rig: named shots, field of view, the touch zoom and the sideways sway.
#pragma once

#include <functional>
#include <memory>

#include "framework/common/MonoSingletion.h"
#include "game/config/GameEnums.h"
#include "platform/core/Ref.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Tween.h"

class CameraConfig;
class EventMessageArgs;
namespace platform {
class Camera;
}

// The component singleton on the rig's root; the camera is its child. Shot tweens (position,
// rotation, field of view), the touch zoom of the child camera and the sway run independently; a
// new one of a kind stops the running one of that kind. Main thread only.
class CameraControl : public TavoBasic::Common::MonoSingletion<CameraControl> {
public:
    static constexpr float kFadeLead = 0.3f;   // a fade-cut shot's curtain covers this much before the move ends
    static constexpr float kFadeOut = 0.25f;
    static constexpr float kSwayTime = 1.5f;

    platform::Tween moveTween, rotTween, fovTween;
    ESceneType lastType = ESceneType::UIHall;  // the last shot applied
    platform::Ref<platform::Camera> Camera;    // the child camera (set in the scene)
    std::shared_ptr<CameraConfig> config;      // the current shot
    std::function<void()> OnCameraMoveOver;    // one shot: run when a shot's move completes
    platform::AnimationCurve touchMoveCurve;   // easing of the touch zoom-in (set in the scene)
    float rotateSpeed = 0.0f;
    platform::Tween cameraMove;  // the touch zoom
    float touchMoveIn = 1.0f;
    float touchMoveOut = 1.5f;
    platform::Tween horAnim;  // the sway

    void DoCameraConfig(ESceneType type);
    void DoCameraFOV(float fov, float time);
    void ZoomIn(bool isIn);
    float GetTouchDis() const;
    void HorAnim(float endx);
    void OnEnterGameMode(EventMessageArgs* args);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
