// The process-wide, string-keyed event bus: listeners are called at once, in registration order, on
// the poster's thread (the main thread).
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/core/EventMessageArgs.h"

// One listener. Two listeners are the same when they call the same operation on the same object:
// Of(this, &Class::Handler) compares by object and member function, Of(&function) by function.
class EventListener {
public:
    using Call = std::function<void(EventMessageArgs*)>;

    template <class C>
    static EventListener Of(C* object, void (C::*method)(EventMessageArgs*)) {
        EventListener l;
        l.m_Target = object;
        l.m_Type = &typeid(C);
        static_assert(sizeof(method) <= sizeof(l.m_Method), "member function pointer too large");
        std::memcpy(l.m_Method.data(), &method, sizeof(method));
        l.m_Call = [object, method](EventMessageArgs* args) { (object->*method)(args); };
        return l;
    }
    static EventListener Of(void (*function)(EventMessageArgs*));
    // A callable with an explicit identity: same owner and same key means the same listener.
    static EventListener Keyed(const void* owner, int key, Call call);

    void operator()(EventMessageArgs* args) const { m_Call(args); }
    bool operator==(const EventListener& other) const;

private:
    const void* m_Target = nullptr;
    const std::type_info* m_Type = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> m_Method{};
    Call m_Call;
};

class EventManager {
public:
    // Appends the listener to the name's chain unless it is already in it.
    static void RegisterEvent(const std::string& eventKey, EventListener listener);
    // Removes the listener; a chain that becomes empty removes its name. Unknown names are ignored.
    static void UnregisterEvent(const std::string& eventKey, const EventListener& listener);
    // Calls every listener of the chain as it stood when the post began, in order; then disposes
    // `args` when it is present and `dispose` is true. A listener's exception stops this post and
    // reaches the poster (the payload is disposed first).
    static void PostEvent(const std::string& eventKey, EventMessageArgs* args = nullptr, bool dispose = true);

    // The names that have listeners, and a chain's length (diagnostics, tests).
    static bool HasEvent(const std::string& eventKey);
    static size_t ListenerCount(const std::string& eventKey);

    // Called on every post before the listeners (the --trace events hook); one observer at a time.
    static void SetPostObserver(std::function<void(const std::string&)> observer);

private:
    // Chains are copied on write, so a post holds the chain as it stood without copying it.
    using Chain = std::shared_ptr<const std::vector<EventListener>>;
    static std::map<std::string, Chain, std::less<>>& eventTask();
};
