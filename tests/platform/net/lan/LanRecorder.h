// LanRecorder: collects the messages and notices a LAN endpoint delivers, for tests to wait on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/net/lan/LanMessage.h"

namespace platform::net::testing {

struct Recorded {
    int connectionId;
    int16_t type;
    std::vector<uint8_t> payload;
    int errorCode;
};

class LanRecorder {
public:
    LanHandler Handler() {
        return [this](const LanMessage& m) {
            std::lock_guard lock(m_Mutex);
            m_Items.push_back({m.connectionId, m.msgType, {m.payload.begin(), m.payload.end()}, m.errorCode});
            m_Changed.notify_all();
        };
    }
    // Waits (at most 5 s) until `count` items of `type` have arrived; returns whether they did.
    bool WaitFor(int16_t type, std::size_t count = 1) {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(5), [&] { return CountLocked(type) >= count; });
    }
    std::vector<Recorded> Of(int16_t type) const {
        std::lock_guard lock(m_Mutex);
        std::vector<Recorded> out;
        for (const auto& item : m_Items)
            if (item.type == type) out.push_back(item);
        return out;
    }
    std::vector<Recorded> All() const {
        std::lock_guard lock(m_Mutex);
        return m_Items;
    }

private:
    std::size_t CountLocked(int16_t type) const {
        std::size_t n = 0;
        for (const auto& item : m_Items) n += item.type == type;
        return n;
    }
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<Recorded> m_Items;
};

// A whole message: prefix (length, type) then the payload.
inline std::vector<uint8_t> MakeMessage(int16_t type, std::vector<uint8_t> payload) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8),
                               static_cast<uint8_t>(type), static_cast<uint8_t>(static_cast<uint16_t>(type) >> 8)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

}  // namespace platform::net::testing
