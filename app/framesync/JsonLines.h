// JsonLines: the tool's standard output, one JSON object per line, whole lines from any thread; and
// the bounded wait every command ends with.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class JsonLines {
public:
    // Lines written while held are kept and printed, in order, at Release (so a notice that races
    // ahead of "listening" still prints after it).
    void Hold();
    // Prints `first` (if given) ahead of what was kept.
    void Release(const nlohmann::ordered_json* first = nullptr);
    void Write(const nlohmann::ordered_json& line);

private:
    std::mutex m_Mutex;
    bool m_Held = false;
    std::vector<std::string> m_Pending;
};

// Set by SIGINT/SIGTERM or by a command that is done.
extern std::atomic<bool> g_Stop;
void InstallStopSignals();
// Waits until g_Stop or `seconds` have passed, calling `poll` about every 20 ms. True when stopped early.
bool WaitForStop(double seconds, const std::function<void()>& poll = {});
