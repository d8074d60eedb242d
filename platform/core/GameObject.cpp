// Scene objects: creation, activation, component attachment and by-name messages.
#include "platform/core/GameObject.h"

#include <cassert>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace platform {

// Members are initialised in declaration order, so m_Life is still empty while m_Transform is
// built from *this. A Ref to this object taken at that point would read as absent for good.
GameObject::GameObject(std::string name, Scene* scene)
    : m_Name(std::move(name)), m_Scene(scene), m_Transform(*this), m_Life(std::make_shared<LifeToken>()) {}

// Defaulted here because the header only forward-declares Component, and destroying m_Components
// needs the complete type.
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) { return Engine::Current().NewObject(std::move(name)); }

void GameObject::Destroy(GameObject* object) {
    if (object) Engine::Current().QueueDestroy(object);
}

void GameObject::Destroy(Component* component) {
    if (component) Engine::Current().QueueDestroy(component);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The move covers the whole tree: given a child, it logs the warning and still moves the root
    // with everything below it.
    Transform* root = object->transform().root();
    if (root != &object->transform()) Log::Warning("DontDestroyOnLoad works on root objects only: \"" + object->name() + "\"");
    Scene* kept = &Engine::Current().dontDestroyScene();
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject().m_Scene = kept;
        for (Transform* c : t->children()) stack.push_back(c);
    }
}

void GameObject::SetLayer(int layer) {
    assert(layer >= 0 && layer < 32 && "GameObject::SetLayer: layers are 0 to 31");
    // Where asserts are compiled out, the layer is clamped instead: -3 becomes 0 and 40 becomes
    // 31.
    m_Layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &m_Transform; t; t = t->parent())
        if (!t->gameObject().m_ActiveSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    const Transform* parent = m_Transform.parent();
    // Under an inactive ancestor the effective state cannot change, so only the flag is stored and
    // the engine is not told.
    const bool parentActive = !parent || parent->gameObject().activeInHierarchy();
    if (active) {
        // Set before the engine is told, so activeInHierarchy() already reads true during the
        // activation work.
        m_ActiveSelf = true;
        if (parentActive) Engine::Current().OnActivationChanged(*this, true);
    } else {
        // Callbacks see the object as still active until the flag flips; then the subtree is inactive.
        if (parentActive) Engine::Current().OnActivationChanged(*this, false);
        m_ActiveSelf = false;
    }
}

void GameObject::OnParentChanged(Transform* oldParent) {
    // The whole subtree takes the new parent's scene. An object that becomes a root keeps the
    // scene it had.
    if (Transform* parent = m_Transform.parent()) {
        Scene* scene = parent->gameObject().m_Scene;
        std::vector<Transform*> stack{&m_Transform};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject().m_Scene = scene;
            for (Transform* c : t->children()) stack.push_back(c);
        }
    }
    // By index: a handler may add components.
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (Component* c = m_Components[i].get(); c && !IsGone(*c)) c->OnTransformParentChanged(oldParent);
}

// A component waiting for its end-of-frame destruction is still found: destruction takes effect at
// the end of the frame, when its OnDestroy runs and its handles read absent.
bool GameObject::IsGone(const Component& c) { return !c.m_Life->alive; }

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_Object = this;
    // The owner pointer and the list entry must be in place before the engine is told, since that
    // can run Awake at once, and Awake may look up components here. The reference stays valid
    // because only the unique_ptr moves.
    m_Components.push_back(std::move(component));
    Engine::Current().OnComponentAttached(c);
}

bool GameObject::SendMessage(std::string_view message, const std::any& argument) {
    // Handlers may add or destroy components, so the walk uses a snapshot of Refs: additions miss
    // this message, and targets that have died are skipped.
    std::vector<Ref<Component>> targets;
    for (auto& c : m_Components)
        if (!IsGone(*c)) targets.emplace_back(c.get());
    // OnMessage stands left of the ||, so later components are still called after one has
    // answered. A handler that throws leaves the result as it was.
    bool answered = false;
    for (auto& ref : targets)
        if (Component* c = ref.Get())
            Engine::Guard("message", c, [&] { answered = c->OnMessage(message, argument) || answered; });
    return answered;
}

bool GameObject::BroadcastMessage(std::string_view message, const std::any& argument) {
    bool answered = SendMessage(message, argument);
    // Taken after this object's own handlers ran, so children they added or removed are accounted
    // for. Inactive children are not filtered out.
    std::vector<Ref<GameObject>> children;
    for (Transform* t : m_Transform.children()) children.emplace_back(&t->gameObject());
    for (auto& ref : children)
        if (GameObject* child = ref.Get()) answered = child->BroadcastMessage(message, argument) || answered;
    return answered;
}

}  // namespace platform
