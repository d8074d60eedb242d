// Completion callbacks of the service clients, delivered on the main thread at the start of a
// later frame (the way a client library hands back its asynchronous results).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class Engine;

// An engine module: one per engine, made on first use. Callbacks still pending when the engine goes
// are dropped with it. Main thread only.
class MainThreadCallbacks {
public:
    explicit MainThreadCallbacks(Engine& engine);
    ~MainThreadCallbacks();
    MainThreadCallbacks(const MainThreadCallbacks&) = delete;
    MainThreadCallbacks& operator=(const MainThreadCallbacks&) = delete;

    // Runs `callback` in the Input phase `framesLater` frames from now (at least 1: never in the
    // frame that posted it), in posting order among callbacks due on the same frame.
    void Post(std::function<void()> callback, int framesLater = 1);
    std::size_t Pending() const { return m_Pending.size(); }

    // On the current engine; without an engine `callback` runs at once.
    static void PostOnCurrent(std::function<void()> callback, int framesLater = 1);

private:
    struct Entry {
        int64_t dueFrame;
        std::function<void()> callback;
    };
    void Deliver();

    Engine& m_Engine;
    int m_SystemId;
    std::vector<Entry> m_Pending;
};

}  // namespace platform
