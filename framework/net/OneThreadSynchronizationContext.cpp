// The main-thread queue.
#include "framework/net/OneThreadSynchronizationContext.h"

namespace TavoBasic::Net {

OneThreadSynchronizationContext& OneThreadSynchronizationContext::Instance() {
    static OneThreadSynchronizationContext instance;
    return instance;
}

void OneThreadSynchronizationContext::Post(std::function<void()> action) {
    std::lock_guard lock(m_Mutex);
    m_Queue.push_back(std::move(action));
}

void OneThreadSynchronizationContext::Post(std::function<void(void*)> callback, void* state) {
    Post([callback = std::move(callback), state] { callback(state); });
}

void OneThreadSynchronizationContext::Update() {
    while (true) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(m_Mutex);
            if (m_Queue.empty()) return;
            batch.swap(m_Queue);
        }
        for (auto& action : batch) action();
    }
}

size_t OneThreadSynchronizationContext::Pending() const {
    std::lock_guard lock(m_Mutex);
    return m_Queue.size();
}

}  // namespace TavoBasic::Net
