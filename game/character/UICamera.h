// The UI camera's finder: its camera, through which the panels convert screen points.
#pragma once

#include "platform/core/Component.h"

namespace platform {
class Camera;
}

class UICamera : public platform::Component {
public:
    static platform::Camera* main();
    void Awake() override;
};
