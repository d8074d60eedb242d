// The scene camera rig: named shots, field of view, the touch zoom and the sideways sway.
#pragma once

#include "framework/common/MonoSingletion.h"
#include "game/config/GameEnums.h"
#include "platform/core/Ref.h"

namespace platform {
class Camera;
}

// The component singleton on the rig's root; the camera is its child.
class CameraControl : public TavoBasic::Common::MonoSingletion<CameraControl> {
public:
    ESceneType lastType = ESceneType::UIHall;
    platform::Ref<platform::Camera> Camera;
    float touchMoveIn = 1.0f;
    float touchMoveOut = 1.5f;

    void DoCameraConfig(ESceneType type);
    void DoCameraFOV(float fov, float time);
    void ZoomIn(bool isIn);
    float GetTouchDis() const;
    void HorAnim(float endx);
};
