// OneThreadSynchronizationContext: the queue through which network threads hand work to the main thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace TavoBasic::Net {

// Lock-free: Post from any thread is one atomic exchange loop; Update (one thread only) takes everything
// posted so far in one exchange. Work runs in the order it was posted.
class OneThreadSynchronizationContext {
public:
    // A unit of main-thread work linked into the queue in place, so posting it allocates nothing (a
    // session posts one per received batch of messages).
    class Work {
    public:
        virtual ~Work() = default;
        // On the Update thread. If it throws, the work stays first in the queue and Run is called again
        // at the next Update: it must go on from where it stopped.
        virtual void Run() = 0;
        // Once Run has finished, or when the queue goes away with the work still in it.
        virtual void Recycle() { delete this; }

    private:
        friend class OneThreadSynchronizationContext;
        Work* m_Next = nullptr;
    };

    static OneThreadSynchronizationContext& Instance();
    OneThreadSynchronizationContext() = default;
    ~OneThreadSynchronizationContext();
    OneThreadSynchronizationContext(const OneThreadSynchronizationContext&) = delete;
    OneThreadSynchronizationContext& operator=(const OneThreadSynchronizationContext&) = delete;

    // Any thread.
    void Post(std::function<void()> action);
    void Post(std::function<void(void*)> callback, void* state);
    void Post(Work* work);
    // One thread only (the main thread): runs queued work in order until the queue is empty, including
    // work posted while it runs. An exception from a piece of work ends this call; what was queued after
    // it runs at the next call.
    void Update();
    size_t Pending() const { return m_Pending.load(std::memory_order_acquire); }

private:
    std::atomic<Work*> m_Head{nullptr};  // newest first
    Work* m_Carry = nullptr;             // taken but not yet run (oldest first); the Update thread's own
    std::atomic<size_t> m_Pending{0};
};

}  // namespace TavoBasic::Net
