// LanHandlerTable: the handlers of one LAN endpoint by message type, safe to change while messages flow.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/net/lan/LanMessage.h"

namespace platform::net {

class LanHandlerTable {
public:
    void Register(int16_t type, LanHandler handler) {
        std::lock_guard lock(m_Mutex);
        m_Handlers[type] = std::move(handler);
    }
    void Unregister(int16_t type) {
        std::lock_guard lock(m_Mutex);
        m_Handlers.erase(type);
    }
    void Clear() {
        std::lock_guard lock(m_Mutex);
        m_Handlers.clear();
    }
    // Calls the handler outside the lock, so it may (un)register handlers itself. Unknown types are dropped.
    void Invoke(const LanMessage& message) const {
        LanHandler handler;
        {
            std::lock_guard lock(m_Mutex);
            auto it = m_Handlers.find(message.msgType);
            if (it == m_Handlers.end()) return;
            handler = it->second;
        }
        if (handler) handler(message);
    }

private:
    mutable std::mutex m_Mutex;
    std::map<int16_t, LanHandler> m_Handlers;
};

}  // namespace platform::net
