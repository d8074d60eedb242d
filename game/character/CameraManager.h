// The camera manager the root object carries (added at start-up): it finds the UI camera.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Camera;
}

class CameraManager : public platform::Component {
public:
    // The (last) camera named "UICamera" when the component started.
    platform::Ref<platform::Camera> UICamera;

    void Start() override;
};
