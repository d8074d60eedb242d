// Worker jobs with a hand-back to the main thread: the one place where the game uses threads.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/Component.h"

class Loom : public platform::Component {
public:
    struct DelayedQueueItem {
        float time = 0.0f;  // game time at which it is due
        std::function<void()> action;
    };

    static constexpr int maxThreads = 8;
    static std::atomic<int> numThreads;  // running worker jobs

    // Initialize(), then the instance (null when no engine is running).
    static Loom* Current();
    // Makes the "Loom" object once per engine run, from the main thread.
    static void Initialize();
    // Thread-safe: queue an action for the main thread, at once or after `time` seconds of game time
    // (the delayed form from the main thread only). Actions queued while no instance exists (before
    // the first Current, or after it was disabled) wait for the next instance that drains the queue.
    static void QueueOnMainThread(std::function<void()> action);
    static void QueueOnMainThread(std::function<void()> action, float time);
    // Starts a worker job; blocks (polling every 1 ms) while maxThreads jobs are running.
    static void RunAsync(std::function<void()> action);

    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    // The two queues outlive any one Loom object, so a worker that queues while the main thread
    // tears the object down never touches freed memory; only the live instance drains them.
    struct Queues {
        std::mutex actionsLock;  // the lock of _actions
        std::vector<std::function<void()>> _actions;
        std::mutex delayedLock;  // the lock of _delayed
        std::vector<DelayedQueueItem> _delayed;
    };
    static Queues& SharedQueues();
    static void RunAction(const std::function<void()>& action);

    std::vector<std::function<void()>> _currentActions;
    std::vector<DelayedQueueItem> _currentDelayed;
};
