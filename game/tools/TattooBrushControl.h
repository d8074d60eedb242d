// The laser of the tattoo step: its body follows the skin under the tip and paints only in contact.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/tools/BrushControl.h"

namespace platform {
class GameObject;
}

class TattooBrushControl : public BrushControl {
public:
    // Authored.
    TransformRef WrinkleModel;  // the visible laser body
    float movespeed = 10.0f;                          // follow rate of the body
    platform::Ref<platform::GameObject> rayModel;     // the beam, shown only while painting
    float minDis = 0.05f;                             // contact distance, world units

    // Run-time state.
    glm::vec3 ModelTargetPos{0.0f};
    glm::quat ModelTargetRot{1.0f, 0.0f, 0.0f, 0.0f};  // local
    bool isAbutt = false;    // in contact this frame
    bool isOnceUse = false;  // set at the first application of the step

    void OnUpdate() override;
    void OnTouchDown() override;
    void OnTouchUpdate() override;
    void OnTouchUp() override;
    void OnApply() override;
    // Fades out over 0.15 s without rising, then destroys the tool.
    void ExitGameMode() override;
};
