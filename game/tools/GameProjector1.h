// The projector device: its beam, the light box that lands on the skin and grows with the distance,
// and the box and reveal it broadcasts to the customer's canvases.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "game/tools/TransformRef.h"
#include "platform/core/Component.h"
#include "platform/core/Ray.h"
#include "platform/core/Ref.h"
#include "platform/physics/RaycastHit.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

// On the projector device, beside ProjectorControl. The beam switches on at the first touch and
// stays on. Main thread only.
class GameProjector1 : public platform::Component {
public:
    static constexpr const char* kRevealMode = "Injection";

    // Authored.
    platform::Ref<platform::GameObject> LEDScreen;  // shown while active
    TransformRef root;        // the space the box's height is measured in
    TransformRef RayStart;    // where the beam starts
    TransformRef ProjectorArea;  // the box's centre; its local y follows the skin
    TransformRef AreaSize;       // its local scale is the box's size
    platform::Ref<platform::GameObject> effects;       // optional, shown while active

    // Written by InitRay when the component is created, over whatever was authored.
    glm::vec3 rayDirection{0.0f, -1.0f, 0.0f};  // in RayStart's space
    int rayLayerMask = 8;                       // a layer number: the mask is 1 << it
    float rayDistance = 1.0f;
    glm::vec3 minAreaSize{0.025f};
    glm::vec3 maxAreaSize{0.075f};
    float minHeight = -0.12f;   // local height of the largest box
    float maxHeight = -0.015f;  // local height of the smallest box
    float areaHight = 0.1f;     // the box's fixed depth (its y scale)

    // Run-time state.
    platform::Ray ray;
    platform::RaycastHit curHit;  // no collider: the beam hit nothing
    bool lastRayRes = false;      // the beam hit in the previous frame

    bool IsActive() const { return isActive; }
    // Acts only on a change (OnActive).
    void IsActive(bool active);
    void OnActive(bool active);
    void InitRay();
    // The beam, the box and the reveal; every frame while active.
    void UpdateProjectorData();
    // The box's size from its local height.
    void UpdateProjector1Area();

    void Awake() override;
    void Update() override;

private:
    bool isActive = false;
};
