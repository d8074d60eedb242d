// Multicast<Args...>: a small list of callbacks called in the order they were added (the framework's
// events and multicast delegates).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace TavoBasic::Common {

template <class... Args>
class Multicast {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for Remove (std::function has no equality to remove by).
    int Add(Handler handler) {
        int id = m_NextId++;
        m_Handlers.emplace_back(id, std::move(handler));
        return id;
    }
    void Remove(int id) {
        std::erase_if(m_Handlers, [id](const auto& entry) { return entry.first == id; });
    }
    void Clear() { m_Handlers.clear(); }
    bool Empty() const { return m_Handlers.empty(); }
    explicit operator bool() const { return !m_Handlers.empty(); }

    // Calls a snapshot of the list: a handler may add or remove handlers while it runs.
    void operator()(Args... args) const {
        auto handlers = m_Handlers;
        for (const auto& entry : handlers)
            if (entry.second) entry.second(args...);
    }

private:
    std::vector<std::pair<int, Handler>> m_Handlers;
    int m_NextId = 1;
};

}  // namespace TavoBasic::Common
