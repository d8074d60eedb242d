// The stop flag of the framesync tool and the bounded wait every command ends with.
#include "app/framesync/StopSignal.h"

#include <chrono>
#include <csignal>
#include <thread>

// The signal handler only sets this process-wide flag; the wait loop checks it between polls and
// ends on it or at the deadline.
std::atomic<bool> g_Stop{false};

namespace {
void OnSignal(int) { g_Stop = true; }
}  // namespace

void InstallStopSignals() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

// `poll` runs before the deadline is checked, so even 0 seconds polls once, unless the flag is
// already set.
bool WaitForStop(double seconds, const std::function<void()>& poll) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(seconds));
    while (!g_Stop) {
        if (poll) poll();
        auto now = std::chrono::steady_clock::now();
        if (now >= until) return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(20)));
    }
    return true;
}
