// A weak handle to a transform: absent once the transform's object has been destroyed.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

// A transform lives and dies with its object, so the handle watches the object. Main thread only.
class TransformRef {
public:
    TransformRef() = default;
    TransformRef(std::nullptr_t) {}
    TransformRef(platform::Transform* transform) : m_Object(transform ? &transform->gameObject() : nullptr) {}

    platform::Transform* Get() const {
        platform::GameObject* object = m_Object.Get();
        return object ? &object->transform() : nullptr;
    }
    platform::Transform* operator->() const { return Get(); }
    platform::Transform& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    platform::Ref<platform::GameObject> m_Object;
};
