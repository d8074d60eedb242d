// SpinLock: a lock for critical sections of a few dozen instructions that two threads take often (a
// channel's send buffer: the sending thread per message, the completion thread per write); and its
// recursive form.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/thread/CpuPause.h"

namespace TavoBasic::Net {

// A waiter spins on a read of the lock (so it does not take the holder's cache line away) and tries when
// it sees the lock free; with a sleeping waiter the holder would pay a wake-up system call on its next
// unlock, which costs more than the whole critical section. After a while the waiter yields, so a holder
// that lost its processor gets to finish; no waiter holds up the others in the meantime (a ticket lock would
// stall every waiter behind a preempted one). Meets BasicLockable and Lockable (std::lock_guard,
// std::unique_lock). Not recursive.
class SpinLock {
public:
    void lock() noexcept {
        if (!m_Locked.exchange(true, std::memory_order_acquire)) return;
        int spins = 0;
        do {
            while (m_Locked.load(std::memory_order_relaxed)) {
                if (++spins < kSpinsBeforeYield)
                    platform::CpuPause();
                else
                    std::this_thread::yield();
            }
        } while (m_Locked.exchange(true, std::memory_order_acquire));
    }
    bool try_lock() noexcept {
        return !m_Locked.load(std::memory_order_relaxed) && !m_Locked.exchange(true, std::memory_order_acquire);
    }
    void unlock() noexcept { m_Locked.store(false, std::memory_order_release); }

private:
    static constexpr int kSpinsBeforeYield = 1024;
    std::atomic<bool> m_Locked{false};
};

// The same lock, taken again by the thread that holds it (each lock needs its unlock): for a session's state,
// which the sending thread takes per message and whose handlers call one another. A thread knows it holds
// the lock when it finds itself recorded as the owner; only the owner writes the depth.
class RecursiveSpinLock {
public:
    void lock() noexcept {
        const std::uintptr_t me = Self();
        if (m_Owner.load(std::memory_order_relaxed) == me) {
            ++m_Depth;
            return;
        }
        m_Lock.lock();
        m_Owner.store(me, std::memory_order_relaxed);
        m_Depth = 1;
    }
    bool try_lock() noexcept {
        const std::uintptr_t me = Self();
        if (m_Owner.load(std::memory_order_relaxed) == me) {
            ++m_Depth;
            return true;
        }
        if (!m_Lock.try_lock()) return false;
        m_Owner.store(me, std::memory_order_relaxed);
        m_Depth = 1;
        return true;
    }
    void unlock() noexcept {
        if (--m_Depth > 0) return;
        m_Owner.store(0, std::memory_order_relaxed);
        m_Lock.unlock();
    }

private:
    static std::uintptr_t Self() noexcept {
        static thread_local char tag;
        return reinterpret_cast<std::uintptr_t>(&tag);
    }

    SpinLock m_Lock;
    std::atomic<std::uintptr_t> m_Owner{0};
    unsigned m_Depth = 0;
};

}  // namespace TavoBasic::Net
