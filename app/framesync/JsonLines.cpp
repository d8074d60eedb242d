// JsonLines and the stop signal of the framesync tool.
#include "app/framesync/JsonLines.h"

#include <csignal>
#include <cstdio>
#include <thread>

// Prints JSON lines on standard output under one mutex and keeps the stop flag that ends
// WaitForStop. Between Hold and Release, Write queues its lines instead of printing them. The flag
// is set by the signal handler or by other code, and nothing here clears it again.
std::atomic<bool> g_Stop{false};

namespace {
// Only stores to the flag, since very little else is allowed inside a signal handler.
void OnSignal(int) { g_Stop = true; }

std::string Dump(const nlohmann::ordered_json& line) {
    // Texts from the network may hold invalid UTF-8; replace it rather than fail the line.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace

void JsonLines::Hold() {
    std::lock_guard lock(m_Mutex);
    m_Held = true;
}

void JsonLines::Release(const nlohmann::ordered_json* first) {
    // Held until the queue is printed, so a Write from another thread cannot slip in ahead of
    // older lines.
    std::lock_guard lock(m_Mutex);
    m_Held = false;
    if (first) std::fputs((Dump(*first) + "\n").c_str(), stdout);
    for (const auto& text : m_Pending) std::fputs((text + "\n").c_str(), stdout);
    m_Pending.clear();
    std::fflush(stdout);
}

void JsonLines::Write(const nlohmann::ordered_json& line) {
    std::string text = Dump(line);
    std::lock_guard lock(m_Mutex);
    if (m_Held) {
        m_Pending.push_back(std::move(text));
        return;
    }
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void InstallStopSignals() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

bool WaitForStop(double seconds, const std::function<void()>& poll) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(seconds));
    while (!g_Stop) {
        // Polled before the clock is checked, so it runs at least once unless g_Stop is already
        // set.
        if (poll) poll();
        auto now = std::chrono::steady_clock::now();
        if (now >= until) return false;
        // Sleeps in short steps so a stop is noticed soon; with 5 ms left it sleeps 5 ms, not 20.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(20)));
    }
    return true;
}
