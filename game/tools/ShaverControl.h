// The shaver: its head tilts and pushes forward while the finger is held, and cuts the strands that
// stay inside the head's trigger volume from half a second into each touch.
#pragma once

#include <limits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/tools/TransformRef.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class ColliderInterface;
namespace platform {
class Collider;
class Renderer;
class Transform;
}  // namespace platform

// On the shaver object, loaded by the shaving mode; dragged by the ScreenDrag on the same object.
// The mode sends it the message "ExitMode" when the last hair is gone. Main thread only; cutting
// runs in the physics step's trigger callbacks.
class ShaverControl : public platform::Component {
public:
    static constexpr const char* kTemplatePath = "Assets/Resources/Model/Shaver.prefab";
    static constexpr float kApplyDelay = 0.5f;

    // Authored.
    platform::Ref<::ColliderInterface> ColliderInterface;  // the head's trigger relay
    std::vector<platform::Ref<platform::Renderer>> Renderers;  // faded out when the shaver leaves
    TransformRef model;  // the head that tilts and slides
    float rotSpeed = 10.0f;

    // Run-time state.
    bool isDestroy = false;  // leaving: no more input or cutting
    glm::quat tarRot{1.0f, 0.0f, 0.0f, 0.0f};  // world rotation of the head
    glm::vec3 tarPos{0.0f};                     // local position of the head
    bool isTouch = false;
    float applyCD = std::numeric_limits<float>::max();  // game time after which the touch cuts
    bool isApply = false;

    // Cuts a strand ("Porp") staying inside the head while cutting is allowed.
    void TriggerStay(platform::Collider& collider);
    // The shaver leaves: it stops, rises 0.25 over 1 s while fading out, then destroys itself.
    void ExitMode();

    bool OnMessage(std::string_view message, const std::any& argument) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};
