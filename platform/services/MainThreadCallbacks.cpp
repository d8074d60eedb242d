// Delivery of service callbacks on a later frame.
#include "platform/services/MainThreadCallbacks.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace platform {

// Holds posted callbacks with the frame they fall due and runs them from a system registered in
// the engine's Input phase. Post fills the queue, and Deliver empties the due part once per run of
// that system. PostOnCurrent finds the module through the current engine.
MainThreadCallbacks::MainThreadCallbacks(Engine& engine)
    : m_Engine(engine), m_SystemId(engine.AddSystem(SystemPhase::Input, [this] { Deliver(); })) {}

// The registered lambda captures this, so the system must go before the object does.
MainThreadCallbacks::~MainThreadCallbacks() { m_Engine.RemoveSystem(m_SystemId); }

void MainThreadCallbacks::Post(std::function<void()> callback, int framesLater) {
    if (!callback) return;
    // Posted on frame 10, a delay of 0 or 1 both give frame 11.
    m_Pending.push_back({m_Engine.frameCount() + std::max(framesLater, 1), std::move(callback)});
}

void MainThreadCallbacks::PostOnCurrent(std::function<void()> callback, int framesLater) {
    if (!callback) return;
    if (Engine* engine = Engine::TryCurrent())
        engine->GetModule<MainThreadCallbacks>().Post(std::move(callback), framesLater);
    else
        callback();
}

void MainThreadCallbacks::Deliver() {
    const int64_t now = m_Engine.frameCount();
    // Taken out first: a callback may post again, and the engine's guard may cut one short.
    std::vector<Entry> due;
    // Entries still waiting move to the front and due ones to the tail, each group in posting
    // order. On frame 5, due frames 5, 7, 4 become 7, then 5, 4.
    auto split = std::stable_partition(m_Pending.begin(), m_Pending.end(),
                                       [now](const Entry& e) { return e.dueFrame > now; });
    std::move(split, m_Pending.end(), std::back_inserter(due));
    m_Pending.erase(split, m_Pending.end());
    for (Entry& e : due) {
        try {
            e.callback();
        } catch (const std::exception& error) {
            Log::Error(std::string("service callback failed: ") + error.what());
        }
    }
}

}  // namespace platform
