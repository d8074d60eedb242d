// A list of listeners a widget fires (a button's click, a slider's value change, an input's end of edit).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// Listeners run in the order they were added. Adding or removing a listener while the event fires
// takes effect from the next Invoke. Main thread only.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener. An empty function is ignored (id 0).
    uint64_t AddListener(Listener listener) {
        if (!listener) return 0;
        m_Listeners.push_back({++m_NextId, std::move(listener)});
        return m_NextId;
    }
    void RemoveListener(uint64_t id) {
        std::erase_if(m_Listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { m_Listeners.clear(); }
    size_t Count() const { return m_Listeners.size(); }

    void Invoke(Args... args) const {
        // A copy, so a listener may change the list (or destroy the widget's object) safely.
        std::vector<Entry> listeners = m_Listeners;
        for (const Entry& e : listeners) e.fn(args...);
    }

private:
    struct Entry {
        uint64_t id;
        Listener fn;
    };
    std::vector<Entry> m_Listeners;
    uint64_t m_NextId = 0;
};

}  // namespace platform
