// Resumable routines run by a component: C++20 coroutines that wait for game time, real time, the
// next frame or the end of the frame.
//
//     platform::Routine Blink(MyComponent* self) {
//         co_await platform::WaitForSeconds{0.5f};
//         self->Close();
//         co_await platform::WaitForEndOfFrame{};
//     }
//     StartCoroutine(Blink(this));
//
// A routine runs at once up to its first wait. It dies, without running further, when its owner is
// destroyed or the owner's object is deactivated. Waits for time resume in the frame's "resumed
// waits" phase (after Update), end-of-frame waits after rendering.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace platform {

struct WaitForSeconds {
    float seconds;  // game time
};
struct WaitForSecondsRealtime {
    float seconds;  // real time
};
struct WaitForEndOfFrame {};
struct WaitForNextFrame {};
struct WaitUntil {
    std::function<bool()> predicate;  // checked once per frame in the resumed-waits phase
};

enum class WaitKind : uint8_t { None, GameTime, RealTime, NextFrame, EndOfFrame, Until };

class Routine {
public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        double until = 0.0;     // game or real time at which a time wait ends
        int64_t frame = 0;      // frame in which the wait began (next-frame waits)
        std::function<bool()> predicate;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitForEndOfFrame);
        std::suspend_always await_transform(WaitForNextFrame);
        std::suspend_always await_transform(WaitUntil w);
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(m_Handle); }
    std::coroutine_handle<promise_type> Release() { return std::exchange(m_Handle, {}); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : m_Handle(h) {}
    void Reset() {
        if (m_Handle) m_Handle.destroy();
        m_Handle = {};
    }
    std::coroutine_handle<promise_type> m_Handle;
};

// Identifies one started routine, for StopCoroutine. Empty when the routine finished at once.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : m_Id(id) {}
    uint64_t Id() const { return m_Id; }
    explicit operator bool() const { return m_Id != 0; }

private:
    uint64_t m_Id = 0;
};

}  // namespace platform
