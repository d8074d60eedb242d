// A dedicated thread with a stop flag and a sleep that a stop request cuts short.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/thread/ManualResetEvent.h"

namespace platform {

class StoppableThread {
public:
    // The body runs once on the new thread; it should loop while !self.StopRequested() and pause with
    // self.SleepFor(...), which returns early (false) when a stop is requested.
    using Body = std::function<void(StoppableThread& self)>;

    StoppableThread() = default;
    explicit StoppableThread(Body body) { Start(std::move(body)); }
    // Requests a stop and joins.
    ~StoppableThread() { Stop(); }
    StoppableThread(const StoppableThread&) = delete;
    StoppableThread& operator=(const StoppableThread&) = delete;

    // Starts the body; a thread already running is stopped and joined first. Not from the body.
    void Start(Body body) {
        Stop();
        m_StopEvent.Reset();
        m_Stop.store(false);
        m_Thread = std::thread([this, body = std::move(body)] {
            m_BodyThread.store(std::this_thread::get_id());
            body(*this);
        });
    }
    // Thread-safe; may be called from the body itself (then only flags, the owner joins later).
    void RequestStop() {
        m_Stop.store(true);
        m_StopEvent.Set();
    }
    // Requests a stop and waits for the body to return. Called from the body it only requests.
    void Stop() {
        RequestStop();
        // The body knows itself by its own id; it must not read m_Thread, which Start may still be
        // assigning when the body begins.
        if (m_BodyThread.load() == std::this_thread::get_id()) return;
        if (m_Thread.joinable()) m_Thread.join();
        m_BodyThread.store(std::thread::id());
    }
    bool StopRequested() const { return m_Stop.load(); }
    // Owner only: whether a body was started and not yet joined.
    bool Running() const { return m_Thread.joinable(); }

    // Sleeps for the duration; false when woken by a stop request.
    template <class Rep, class Period>
    bool SleepFor(std::chrono::duration<Rep, Period> duration) {
        return !m_StopEvent.WaitFor(duration);
    }

private:
    std::atomic<bool> m_Stop{false};
    ManualResetEvent m_StopEvent;
    std::atomic<std::thread::id> m_BodyThread{};
    std::thread m_Thread;  // touched by the owner only
};

}  // namespace platform
