// The common behaviour of the two smoothing tools (wrinkles, eye bags): painting one second into
// each touch, the tilt with the tool's x position, the head's turn, the customer's face following.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "game/tools/BrushControl.h"

// WrinkleBrushControl and EyeBagBrushControl differ only in their head field and their panel.
class SmoothingBrushControl : public BrushControl {
public:
    // Seconds a touch must last before the tool paints.
    static constexpr float kUseDelay = 1.0f;

    // Authored.
    float movespeed = 8.0f;  // turn rate of the head
    float maxAngle = 15.0f;  // largest tilt, degrees
    float angleCV = -60.0f;  // tilt per world unit of the tool's x position, degrees

    // Run-time state.
    glm::quat ModelTargetRot{1.0f, 0.0f, 0.0f, 0.0f};  // local, of the head
    float useCD = 0.0f;  // game time after which the current touch paints

    bool IsDisabled() const { return isDisabled; }
    void IsDisabled(bool value) {
        if (isDisabled != value) isDisabled = value;
    }

    void OnTouchDown() override;
    void OnTouchUpdate() override;
    void OnTouchUp() override;
    void OnUpdate() override;
    void OnApply() override;
    void ExitGameMode() override;
    void OnDestroy() override;

protected:
    // The visible head that turns toward ModelTargetRot.
    virtual platform::Transform* Head() const = 0;
    // The step's panel: its marker shown or hidden, and moved to the tool.
    virtual void PanelRayActive(bool active) = 0;
    virtual void PanelUpdateRayPos() = 0;
};
