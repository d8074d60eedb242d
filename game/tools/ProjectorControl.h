// The scan projector's handle: touch input, the device's travel along its rail, the end of the scan.
#pragma once

#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/tools/TransformRef.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class GameProjector1;
class InjectionModeData;
namespace platform {
class Transform;
}

// On the projector device, made by the injection mode one second into the step. The device arrives
// over 1 s, then a vertical drag slides it along the rail; a release not followed by a new touch
// within 1 s ends the scan at the box's position. Main thread only.
class ProjectorControl : public platform::Component {
public:
    // Authored.
    TransformRef Model;          // the visible device
    platform::Ref<::GameProjector1> GameProjector;
    glm::quat targetRot{1.0f, 0.0f, 0.0f, 0.0f};      // local rotation the model turns toward
    float movespeed = 2.0f;                            // turn rate of the model
    float lerp = 0.25f;                                // rail position / 2 (not clamped)
    glm::vec3 v1{-0.223f, 1.406f, -2.805f};           // the rail's start (t = 0)
    glm::vec3 v2{-0.223f, 1.406f, -2.5795f};          // the rail's end (t = 1)

    // Run-time state.
    std::shared_ptr<InjectionModeData> data;  // taken by Data() on first use
    bool isTouch = false;
    bool waitDetory = false;  // released: the end of the scan is pending
    float detoryTime = 0.0f;
    bool isInit = false;      // arrived; takes input
    glm::vec3 lastInputPos{0.0f};

    InjectionModeData* Data();
    // The point of the rail at t = 2 × lerp, clamped to [0, 1].
    glm::vec3 RailPoint() const;

    void OnTouchDown();
    void OnTouchUpdate();
    void OnTouchUp();
    // Ends the scan: the box's position becomes the mode's blood position, the mode moves on to the
    // injection area, "ProjectorDone" is posted and the device destroys itself.
    void Destory();

    void Awake() override;
    void Start() override;
    void Update() override;
};
