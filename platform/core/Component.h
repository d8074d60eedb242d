// The base of every behaviour attached to a scene object, with the lifecycle the frame loop calls.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/core/Ref.h"

namespace platform {

class GameObject;
class Transform;
class Engine;
class Collider;
struct Collision;
class Routine;
class RoutineHandle;

// Lifecycle, per component (the frame loop calls these on the main thread):
//   Awake        when added to an active object (or when its inactive object first becomes active)
//   OnEnable / OnDisable   with the component's enabled flag and its object's activation
//   Start        once, before its first Update or FixedUpdate
//   Update / FixedUpdate / LateUpdate   each frame / each physics step / after the animation update
//   OnAnimatorIK(layer)    during the animator's IK pass, for components on the animator's object
//   trigger and collision enter/stay/exit   during the physics step
//   OnDestroy    when its destruction takes effect at the end of the frame
//   OnApplicationPause(paused)   with the engine's pause notification
//   OnApplicationQuit            once, when the engine shuts down, before the teardown's OnDisable
//                                and OnDestroy
// A component that does not override Update, FixedUpdate or LateUpdate costs nothing in that phase:
// the base version takes it off the phase's list the first time it runs.
// An exception escaping a callback ends that callback only; it is logged and the frame goes on.
class Component {
public:
    Component() : m_Life(std::make_shared<LifeToken>()) {}
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *m_Object; }
    Transform& transform() const;
    const std::string& name() const;

    // The enabled flag of this component (Behaviour.enabled). Changing it calls OnEnable/OnDisable
    // when the object is active in the hierarchy.
    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Shorthands for the owner object's component lookups.
    template <class T>
    T* GetComponent() const;

    // Per-component waits: see Routine.h. A routine dies with its owner or when the owner's object
    // is deactivated.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // By-name messages (GameObject::SendMessage): return true when this component answers `message`.
    virtual bool OnMessage(std::string_view message, const std::any& argument);

    // The concrete type's name without namespaces ("GameStateMgr").
    std::string TypeName() const;

    const std::shared_ptr<LifeToken>& Life() const { return m_Life; }
    bool IsDestroying() const { return m_Destroying; }

    // Components come from size-class slabs, so components made together sit together in memory
    // and a phase walk over them stays in cache.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnAnimatorIK(int /*layerIndex*/) {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // After the object's transform got a new parent (`oldParent` may be null), for the components of
    // the object that moved (not its descendants).
    virtual void OnTransformParentChanged(Transform* /*oldParent*/) {}

    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

private:
    friend class GameObject;
    friend class Engine;

    GameObject* m_Object = nullptr;
    std::shared_ptr<LifeToken> m_Life;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_EnabledCalled = false;  // OnEnable ran without a matching OnDisable yet
    bool m_Destroying = false;
    // Phase membership, kept by the engine. Each bit says the component may have work in that phase.
    uint8_t m_Phases = 0x7;
    int32_t m_PhaseSlot[3] = {-1, -1, -1};
};

}  // namespace platform

#include "platform/core/GameObject.h"

template <class T>
T* platform::Component::GetComponent() const {
    return m_Object->template GetComponent<T>();
}
