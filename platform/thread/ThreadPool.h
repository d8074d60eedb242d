// A fixed set of worker threads that run submitted jobs in submission order (per worker, first come).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class ThreadPool {
public:
    // workerCount 0 means one per hardware thread (at least two).
    explicit ThreadPool(std::size_t workerCount = 0);
    // Runs every job already submitted, then joins the workers.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Thread-safe. Returns false (and drops the job) once shutdown has begun. An exception escaping a
    // job is logged and the worker goes on.
    bool Submit(std::function<void()> job);
    // Stops taking jobs, finishes the queued ones and joins the workers. Idempotent; must not be
    // called from one of this pool's own jobs.
    void Shutdown();
    // Blocks until the queue is empty and no job is running.
    void WaitIdle();

    std::size_t WorkerCount() const { return m_Workers.size(); }

    // The process-wide pool, made on first use; lives until exit.
    static ThreadPool& Shared();

private:
    void WorkerLoop();

    std::mutex m_ShutdownMutex;  // one shutdown joins at a time
    std::mutex m_Mutex;
    std::condition_variable m_HasWork;
    std::condition_variable m_Idle;
    std::deque<std::function<void()>> m_Jobs;
    std::vector<std::thread> m_Workers;
    std::size_t m_Running = 0;
    bool m_Stopping = false;
};

}  // namespace platform
