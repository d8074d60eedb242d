// The syringe: flies in, follows the finger, goes in over the blood spot, and pushes the plunger
// while the finger is held.
#pragma once

#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "game/tools/TransformRef.h"
#include "platform/core/Component.h"
#include "platform/core/Ray.h"
#include "platform/core/Ref.h"
#include "platform/physics/RaycastHit.h"

class EventMessageArgs;
class InjectionModeData;
class ScreenDrag;
namespace platform {
class Animator;
class GameObject;
class Material;
class Renderer;
class Transform;
}  // namespace platform

enum class EInjectorState : int32_t { none = 0, pickupAnim = 1, drag = 2, insertAnim = 3, injection = 4 };

// On the syringe object, made by LoadInjector when the injection area has been found. Its release
// ends the take and the step; the flow may destroy it inside its own Update, which the engine's
// end-of-frame destruction makes safe. Main thread only.
class Injector : public platform::Component {
public:
    static constexpr const char* kTemplatePath = "Assets/Resources/Model/Injector.prefab";
    static constexpr float initMaxValue = -174.0f;     // plunger local z at dose fraction 0
    static constexpr float initMinValue = 650.0f;      // ... and at 1
    static constexpr float LineinitMaxValue = -175.0f; // mark local z at 0
    static constexpr float LineinitMinValue = 632.0f;  // ... and at 1
    static constexpr float kRayDistance = 5.0f;
    static constexpr int32_t kRayLayerMask = 1 << 8;

    // Authored.
    platform::Ref<platform::Animator> Animator;      // plays "Injector" on insertion
    float movespeed = 12.0f;                          // follow rate of the model
    TransformRef piston;        // the plunger
    platform::Ref<platform::Renderer> liquid;         // the liquid in the barrel
    TransformRef hitLine;       // the expected-dose mark
    TransformRef Model;         // the visible syringe, lagging the dragged object

    // Run-time state.
    glm::vec3 targetPos{0.0f};
    glm::quat targetRot{1.0f, 0.0f, 0.0f, 0.0f};  // local, of the model
    platform::RaycastHit hitInfo;                  // the last raycast (no collider: nothing hit)
    platform::Ray ray;
    platform::Ref<::ScreenDrag> ScreenDrag;
    bool isTouch = false;
    bool waitDetory = false;   // the finger is up during the injection and the end is pending
    float detoryTime = 0.0f;   // game time of the pending end
    glm::vec4 color{0.0f};     // read under the syringe at the last release
    EInjectorState state = EInjectorState::none;  // written through State(value)
    std::shared_ptr<InjectionModeData> data;       // taken by Data() on first use
    std::shared_ptr<platform::Material> liquidMat; // the liquid's own material, taken on first use

    // The syringe that exists now, or null.
    static Injector* GameInjector();

    // Loads the template at `pos` + 0.1 along world x, flies it to `pos` over 1 s (then it can be
    // dragged) with local Euler rotation `rot`. Null (logged) when the template is missing.
    static platform::GameObject* LoadInjector(const glm::vec3& pos, const glm::vec3& rot);
    // The blood-mask colour of a renderer's first "Game/Beauty" material at texture coordinate uv;
    // white when it has none (or no readable blood mask).
    static glm::vec4 GetRayColor(platform::Renderer* renderer, glm::vec2 uv);

    // The mode this syringe drives (GameStateMgr's current mode, taken once); null outside an
    // injection step.
    InjectionModeData* Data();

    EInjectorState State() const { return state; }
    // Writes the state and runs its entry action when it changes.
    void State(EInjectorState value);

    // The insertion: camera move, animation, field of view; the take starts 1.5 s later.
    void StartTake();
    // Dose fraction on the plunger and the liquid (clamped to [0, 1]).
    void SetValue(float value);
    // The expected-dose mark (clamped to [0, 1]).
    void SetLineValue(float value);

    void OnEndTake(EventMessageArgs* args);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void MoveUpdate();
    void InjectionUpdate();
    platform::Material* LiquidMaterial();

    bool m_Listening = false;
};
