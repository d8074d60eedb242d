// Worker threads draining one shared job queue.
#include "platform/thread/ThreadPool.h"

#include <exception>
#include <string>

#include "platform/log/Log.h"

namespace platform {

// Runs submitted jobs on a fixed set of threads that share one queue. Submit appends a job under
// m_Mutex and wakes one worker; WorkerLoop takes the oldest job, runs it without the lock and
// counts it in m_Running meanwhile. WaitIdle watches that count and the queue together. Shutdown
// raises m_Stopping, after which the workers drain the queue and leave, and then joins them.
ThreadPool::ThreadPool(std::size_t workerCount) {
    if (workerCount == 0) {
        workerCount = std::thread::hardware_concurrency();
        if (workerCount < 2) workerCount = 2;
    }
    m_Workers.reserve(workerCount);
    for (std::size_t i = 0; i < workerCount; ++i) m_Workers.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool() { Shutdown(); }

bool ThreadPool::Submit(std::function<void()> job) {
    if (!job) return false;
    {
        std::lock_guard lock(m_Mutex);
        if (m_Stopping) return false;
        m_Jobs.push_back(std::move(job));
    }
    m_HasWork.notify_one();
    return true;
}

void ThreadPool::Shutdown() {
    // Held through the joins, so a second caller waits until the first has finished; m_Mutex is
    // released by then because the workers need it to drain the queue.
    std::lock_guard shutdownLock(m_ShutdownMutex);
    {
        std::lock_guard lock(m_Mutex);
        if (m_Stopping && m_Workers.empty()) return;
        m_Stopping = true;
    }
    m_HasWork.notify_all();
    for (std::thread& worker : m_Workers) {
        if (worker.joinable()) worker.join();
    }
    std::lock_guard lock(m_Mutex);
    m_Workers.clear();
}

// Not from one of this pool's own jobs: that job keeps m_Running above zero, so the wait would
// never end.
void ThreadPool::WaitIdle() {
    std::unique_lock lock(m_Mutex);
    m_Idle.wait(lock, [this] { return m_Jobs.empty() && m_Running == 0; });
}

void ThreadPool::WorkerLoop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_Mutex);
            m_HasWork.wait(lock, [this] { return m_Stopping || !m_Jobs.empty(); });
            // Queued jobs still run during shutdown: a submitter that was told "true" relies on it.
            if (m_Jobs.empty()) return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
            // Counted under the same lock as the pop, so WaitIdle cannot see an empty queue while
            // a job is in hand.
            ++m_Running;
        }
        try {
            job();
        } catch (const std::exception& e) {
            Log::Error(std::string("ThreadPool: a job threw: ") + e.what());
        } catch (...) {
            Log::Error("ThreadPool: a job threw a non-standard exception");
        }
        {
            std::lock_guard lock(m_Mutex);
            --m_Running;
            if (m_Jobs.empty() && m_Running == 0) m_Idle.notify_all();
        }
    }
}

ThreadPool& ThreadPool::Shared() {
    static ThreadPool pool;
    return pool;
}

}  // namespace platform
