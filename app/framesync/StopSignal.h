// How a framesync command ends: its --duration, SIGINT/SIGTERM, or the command itself when it is done.
#pragma once

#include <atomic>
#include <functional>

// Set by SIGINT/SIGTERM or by a command that is done.
extern std::atomic<bool> g_Stop;
void InstallStopSignals();
// Waits until g_Stop or `seconds` have passed, calling `poll` about every 20 ms. True when stopped early.
bool WaitForStop(double seconds, const std::function<void()>& poll = {});
