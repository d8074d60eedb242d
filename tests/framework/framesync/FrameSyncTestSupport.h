// Helpers for the LAN frame-sync tests on loopback: a handler table that records what it is handed,
// and waiting with a bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/message/MessageDispatchCenter.h"

namespace TavoFrameSync::testing {

// Polls `pred` every 2 ms for at most `limit`.
template <class Pred>
bool Eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Bodies received per (main, sub), in order, for the ids it was told to watch.
class Inbox {
public:
    void Watch(TavoBasic::Net::MessageDispatchCenter& table, int main, int sub,
               std::function<void(const std::vector<uint8_t>&)> also = {}) {
        table.RegisterRequest(main, sub, TavoBasic::Net::enSocketType::Game, [this, main, sub, also](const std::vector<uint8_t>& body) {
            {
                std::lock_guard lock(m_Mutex);
                m_Bodies[{main, sub}].push_back(body);
            }
            if (also) also(body);
        });
    }
    std::vector<std::vector<uint8_t>> Of(int main, int sub) const {
        std::lock_guard lock(m_Mutex);
        auto it = m_Bodies.find({main, sub});
        return it == m_Bodies.end() ? std::vector<std::vector<uint8_t>>{} : it->second;
    }
    std::size_t Count(int main, int sub) const { return Of(main, sub).size(); }

private:
    mutable std::mutex m_Mutex;
    std::map<std::pair<int, int>, std::vector<std::vector<uint8_t>>> m_Bodies;
};

}  // namespace TavoFrameSync::testing
