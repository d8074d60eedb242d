// The interfaces a component implements to receive pointer events from the EventSystem, and the
// helpers that find and call them on an object and its parents.
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/PointerEventData.h"

namespace platform {

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};

struct IPointerDownHandler : virtual IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
struct IDropHandler : virtual IEventSystemHandler {
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
// Selection: the EventSystem's selected object gets Deselect when a press lands elsewhere.
struct ISelectHandler : virtual IEventSystemHandler {
    virtual void OnSelect() = 0;
};
struct IDeselectHandler : virtual IEventSystemHandler {
    virtual void OnDeselect() = 0;
};

struct ExecuteEvents {
    // The handlers of kind H on `object` (components that are active and enabled).
    template <class H>
    static std::vector<H*> Handlers(const GameObject& object) {
        std::vector<H*> out;
        for (const auto& c : object.components())
            if (!c->IsDestroying() && c->isActiveAndEnabled())
                if (H* h = dynamic_cast<H*>(c.get())) out.push_back(h);
        return out;
    }

    // Calls `fn` on every handler of kind H on `object`; each call is guarded like an engine
    // callback. Returns whether there was any handler.
    template <class H, class Fn>
    static bool Execute(GameObject* object, Fn&& fn) {
        if (!object || object->IsDestroying()) return false;
        std::vector<H*> handlers = Handlers<H>(*object);
        for (H* h : handlers) {
            Component* component = dynamic_cast<Component*>(h);
            // An earlier handler may have disabled or destroyed this one.
            if (component && (component->IsDestroying() || !component->isActiveAndEnabled())) continue;
            Engine::Guard("pointer event", component, [&] { fn(*h); });
        }
        return !handlers.empty();
    }

    // The object, from `object` up through its parents, with a handler of kind H; nullptr if none.
    template <class H>
    static GameObject* GetEventHandler(GameObject* object) {
        for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
            if (!Handlers<H>(t->gameObject()).empty()) return &t->gameObject();
        return nullptr;
    }

    // Execute on the first object from `object` upward that has a handler; returns that object.
    template <class H, class Fn>
    static GameObject* ExecuteHierarchy(GameObject* object, Fn&& fn) {
        GameObject* target = GetEventHandler<H>(object);
        if (target) Execute<H>(target, std::forward<Fn>(fn));
        return target;
    }
};

}  // namespace platform
