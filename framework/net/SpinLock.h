// SpinLock: a lock for critical sections of a few dozen instructions that two threads take often (a
// channel's send buffer: the sending thread per message, the completion thread per write).
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace TavoBasic::Net {

// A ticket lock: waiters are served in the order they came, so a thread that takes the lock for every
// message cannot starve one that needs it once per write. A waiter spins briefly instead of sleeping (with
// a sleeping waiter the holder pays a wake-up system call on its next unlock, which costs more than the
// whole critical section), then yields, so a holder that lost its processor gets to finish. Meets
// BasicLockable and Lockable (std::lock_guard, std::unique_lock). Not recursive.
class SpinLock {
public:
    void lock() noexcept {
        const uint32_t ticket = m_Next.fetch_add(1, std::memory_order_relaxed);
        int spins = 0;
        while (m_Serving.load(std::memory_order_acquire) != ticket) {
            if (++spins < kSpinsBeforeYield)
                Pause();
            else
                std::this_thread::yield();
        }
    }
    bool try_lock() noexcept {
        uint32_t serving = m_Serving.load(std::memory_order_acquire);
        uint32_t expected = serving;
        return m_Next.compare_exchange_strong(expected, serving + 1, std::memory_order_acquire, std::memory_order_relaxed);
    }
    // Only the holder writes m_Serving, so a plain store hands the lock on.
    void unlock() noexcept {
        m_Serving.store(m_Serving.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

private:
    static constexpr int kSpinsBeforeYield = 256;
    static void Pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }

    std::atomic<uint32_t> m_Next{0};
    std::atomic<uint32_t> m_Serving{0};
};

}  // namespace TavoBasic::Net
