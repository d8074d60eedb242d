// Small utilities: replace-add and look up a component, and the content-error dialog.
#pragma once

#include <functional>
#include <string>

#include "platform/core/GameObject.h"

struct Util {
    // Destroys every component of kind T on the object, adds a fresh one and returns it; null when
    // the object is absent.
    template <class T>
    static T* Add(platform::GameObject* object) {
        if (!object) return nullptr;
        for (T* old : object->GetComponents<T>()) platform::GameObject::Destroy(old);
        return object->AddComponent<T>();
    }
    template <class T>
    static T* Add(platform::Transform* transform) {
        return transform ? Add<T>(&transform->gameObject()) : nullptr;
    }
    // The object's component of kind T; null when the object is absent or has none.
    template <class T>
    static T* Get(platform::GameObject* object) {
        return object ? object->GetComponent<T>() : nullptr;
    }
    // Content errors are reported here. In the game build this does nothing and calls neither
    // action; the message is kept for a developer (LastDialogMessage) and logged as a warning.
    static void EditorDisplayDialog(const std::string& message, const std::string& title,
                                    const std::function<void()>& yes, const std::function<void()>& no);
    static const std::string& LastDialogMessage();
};
