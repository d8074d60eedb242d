// Scene objects: a name, an active flag, a layer, a tag, a transform and the components they carry.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace platform {

class Component;
class Scene;
class Engine;

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    // Makes an object in the engine's active scene (root level, active, layer 0, tag "Untagged").
    static GameObject* Create(std::string name = "GameObject");
    // Destroys the object (and its children) or a component at the end of the frame; from then on
    // every Ref to it reads as absent. Safe from inside the target's own callbacks. Null is ignored.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // Keeps a root object (and its children) across scene loads.
    static void DontDestroyOnLoad(GameObject* object);

    const std::string& name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    int layer() const { return m_Layer; }
    void SetLayer(int layer);

    Transform& transform() { return m_Transform; }
    const Transform& transform() const { return m_Transform; }

    // Own flag, and whether the object and all its parents are active.
    bool activeSelf() const { return m_ActiveSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Scene* scene() const { return m_Scene; }
    bool IsDestroying() const { return m_Destroying; }

    // Components. AddComponent runs Awake (and OnEnable) at once when the object is active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from platform::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    // The first live component of kind T (or derived from it), or nullptr. One whose destruction is
    // queued is still found until it takes effect at the end of the frame.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_Components)
            if (!IsGone(*c))
                if (T* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_Components)
            if (!IsGone(*c))
                if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object's and its descendants' components, depth first (includeInactive: also inactive ones).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy())
            if (T* t = GetComponent<T>()) return t;
        for (Transform* child : m_Transform.children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &m_Transform; t; t = t->parent())
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_Components; }

    // Calls OnMessage(message, argument) on every live component of this object, in order.
    // Returns whether any component answered.
    bool SendMessage(std::string_view message, const std::any& argument = {});
    // The same on this object and all its descendants.
    bool BroadcastMessage(std::string_view message, const std::any& argument = {});

    const std::shared_ptr<LifeToken>& Life() const { return m_Life; }

    // Engine use.
    void OnParentChanged(Transform* oldParent);

private:
    friend class Engine;
    friend class Scene;
    friend class Component;

    GameObject(std::string name, Scene* scene);
    void Attach(std::unique_ptr<Component> component);
    static bool IsGone(const Component& c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (includeInactive || activeInHierarchy()) {
            auto own = GetComponents<T>();
            out.insert(out.end(), own.begin(), own.end());
        }
        for (Transform* child : m_Transform.children())
            child->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    std::string m_Name;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_Destroying = false;
    // Set while SetActive(false) tells this object's components: they still see the object as
    // active, but nothing may start on it any more.
    bool m_Deactivating = false;
    Scene* m_Scene = nullptr;
    Transform m_Transform;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::shared_ptr<LifeToken> m_Life;
};

}  // namespace platform
