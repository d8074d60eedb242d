// The framework's two singleton bases: a component found in the scene or made on its own object,
// and a plain object made on first use.
#pragma once

#include "platform/core/Engine.h"

namespace TavoBasic::Common {

// A component singleton. Instance(): the cached live instance; else the first T in the loaded scenes
// (cached, no Init); else a new object named after T's type with a T on it (cached, then Init()).
// Main thread only.
template <class T>
class MonoSingletion : public platform::Component {
public:
    static T* Instance() {
        if (T* live = m_instance.Get()) return live;
        platform::Engine& engine = platform::Engine::Current();
        if (T* found = engine.FindObjectOfType<T>()) {
            m_instance = platform::Ref<T>(found);
            return found;
        }
        platform::GameObject* object = platform::GameObject::Create();
        T* made = object->AddComponent<T>();
        object->SetName(made->TypeName());
        m_instance = platform::Ref<T>(made);
        made->Init();
        return made;
    }
    virtual void Init() {}

protected:
    static inline platform::Ref<T> m_instance;
};

// A plain-object singleton: made with its default constructor on first use, then Init().
template <class T>
class Singletion {
public:
    static T* Instance() {
        if (!m_instance) {
            m_instance = new T();
            m_instance->Init();
        }
        return m_instance;
    }
    virtual ~Singletion() = default;
    virtual void Init() {}

protected:
    static inline T* m_instance = nullptr;
};

}  // namespace TavoBasic::Common
