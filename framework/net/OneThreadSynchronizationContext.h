// OneThreadSynchronizationContext: the queue through which network threads hand work to the main thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace TavoBasic::Net {

class OneThreadSynchronizationContext {
public:
    static OneThreadSynchronizationContext& Instance();

    // Any thread.
    void Post(std::function<void()> action);
    void Post(std::function<void(void*)> callback, void* state);
    // One thread only (the main thread): runs queued actions in order until the queue is empty, including
    // actions posted while it runs.
    void Update();
    size_t Pending() const;

private:
    mutable std::mutex m_Mutex;
    std::deque<std::function<void()>> m_Queue;
};

}  // namespace TavoBasic::Net
