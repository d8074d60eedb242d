// The UI camera's finder: its camera, through which the panels convert screen points.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Camera;
}

// On the camera object "UICamera". `main` names the camera of the latest one created; null once
// that camera is gone.
class UICamera : public platform::Component {
public:
    static platform::Camera* main();
    void Awake() override;

private:
    static inline platform::Ref<platform::Camera> s_Main;
};
