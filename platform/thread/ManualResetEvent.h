// A manual-reset event: once set, every wait returns at once until it is reset.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false) : m_Set(initiallySet) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    // Notifies under the lock: a waiter that wakes may destroy the event at once, so the setter must
    // be done with it before the waiter can return.
    void Set() {
        std::lock_guard lock(m_Mutex);
        m_Set = true;
        m_Changed.notify_all();
    }
    void Reset() {
        std::lock_guard lock(m_Mutex);
        m_Set = false;
    }
    bool IsSet() const {
        std::lock_guard lock(m_Mutex);
        return m_Set;
    }
    void Wait() {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Set; });
    }
    // True when the event was set within the timeout.
    template <class Rep, class Period>
    bool WaitFor(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, timeout, [this] { return m_Set; });
    }

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Set;
};

}  // namespace platform
