// Loom: eight worker slots on a pool of their own, two locked queues drained once per frame.
#include "game/core/Loom.h"

#include <chrono>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/thread/ThreadPool.h"

std::atomic<int> Loom::numThreads{0};

namespace {
platform::Ref<Loom> g_Current;  // main thread
// "Initialised" is per engine run: a run that made its Loom does not make another after it is disabled.
uint64_t g_InitializedFor = 0;

platform::ThreadPool& Workers() {
    static platform::ThreadPool pool(Loom::maxThreads);
    return pool;
}
}  // namespace

Loom* Loom::Current() {
    Initialize();
    return g_Current.Get();
}

void Loom::Initialize() {
    platform::Engine* engine = platform::Engine::TryCurrent();
    if (!engine || g_InitializedFor == engine->runId()) return;
    g_InitializedFor = engine->runId();
    platform::GameObject::Create("Loom")->AddComponent<Loom>();
}

Loom::Queues& Loom::SharedQueues() {
    static Queues queues;
    return queues;
}

void Loom::Awake() {
    g_Current = platform::Ref<Loom>(this);
    g_InitializedFor = platform::Engine::Current().runId();
}

void Loom::OnDisable() {
    if (g_Current.Get() == this) g_Current.Reset();
}

void Loom::QueueOnMainThread(std::function<void()> action) { QueueOnMainThread(std::move(action), 0.0f); }

// Queued whether or not an instance exists: actions wait in the queues until an instance drains
// them (the first one made, or the next engine run's).
void Loom::QueueOnMainThread(std::function<void()> action, float time) {
    Queues& q = SharedQueues();
    if (time != 0.0f) {
        // Game time is read here, so delayed items are queued from the main thread only. Without a
        // running engine the clock of the next run, which starts at 0, is meant.
        const platform::Engine* engine = platform::Engine::TryCurrent();
        const float now = engine ? static_cast<float>(engine->time()) : 0.0f;
        std::lock_guard lock(q.delayedLock);
        q._delayed.push_back({now + time, std::move(action)});
    } else {
        std::lock_guard lock(q.actionsLock);
        q._actions.push_back(std::move(action));
    }
}

void Loom::RunAsync(std::function<void()> action) {
    Initialize();
    while (numThreads.load() >= maxThreads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    numThreads.fetch_add(1);
    Workers().Submit([action = std::move(action)] { RunAction(action); });
}

void Loom::RunAction(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        // A worker job's error is swallowed; its slot is given back below in every case.
    }
    numThreads.fetch_sub(1);
}

void Loom::Update() {
    Queues& q = SharedQueues();
    {
        std::lock_guard lock(q.actionsLock);
        _currentActions.clear();
        _currentActions.swap(q._actions);
    }
    // Each action is guarded on its own: one that throws is logged and the others of the frame run.
    for (auto& action : _currentActions) platform::Engine::Guard("a main-thread action", this, action);
    _currentActions.clear();

    const float now = platform::Time::time();
    {
        std::lock_guard lock(q.delayedLock);
        _currentDelayed.clear();
        std::vector<DelayedQueueItem> keep;
        for (auto& item : q._delayed) (item.time <= now ? _currentDelayed : keep).push_back(std::move(item));
        q._delayed.swap(keep);
    }
    for (auto& item : _currentDelayed) platform::Engine::Guard("a delayed main-thread action", this, item.action);
    _currentDelayed.clear();
}
