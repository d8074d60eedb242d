// TCPDefine's log lines.
#include "framework/message/TCPDefine.h"

#include <chrono>
#include <ctime>
#include <cstdio>

#include "logging/XDebug.h"
#include "platform/log/Log.h"

namespace TavoBasic::Net {

// Builds time-stamped log lines for the TCP framework and looks up single stack frames. The log
// calls first ask XDebug whether their key is active, then prefix TimeText to the line or function
// that CallSite captured where the call was written, and pass the text to XDebug. The three stack
// lookups share no state with them; each captures one frame.
std::string TCPDefine::TimeText() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder drops whole seconds: 1700000000123 ms since the epoch leaves 123. Both parts
    // come from one clock reading, so they cannot straddle a second.
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

void TCPDefine::Log(const std::string& oError, uint32_t type, CallSite where) {
    // Tested first so that an inactive key costs no clock read or string building.
    if (!XDebug::Active(type)) return;
    XDebug::Log(TimeText() + "        " + std::to_string(where.line()) + ":" + oError, type);
}

void TCPDefine::LogError(const std::string& oError, uint32_t type, CallSite where) {
    if (!XDebug::Active(type)) return;
    XDebug::LogError(TimeText() + "        " + std::to_string(where.line()) + ":" + oError, type);
}

void TCPDefine::LogInfo(CallSite where) {
    if (!XDebug::Active(32)) return;
    XDebug::Log(TimeText() + "        " + where.function_name() + "," + std::to_string(where.line()), 32);
}

void TCPDefine::LogError(CallSite where) {
    if (!XDebug::Active(32)) return;
    XDebug::LogError(TimeText() + "        " + where.function_name() + "," + std::to_string(where.line()), 32);
}

// The extra 1 skips this function's own frame, so 0 means the caller; an empty capture gives an
// empty string.
std::string TCPDefine::GetCurrentFileName(int n) {
    auto frames = platform::CaptureStack(n + 1, 1);
    return frames.empty() ? std::string() : frames.front().file;
}

std::string TCPDefine::GetCurrentFunctionName(int n) {
    auto frames = platform::CaptureStack(n + 1, 1);
    return frames.empty() ? std::string() : frames.front().function;
}

int TCPDefine::GetCurrentLine(int n) {
    auto frames = platform::CaptureStack(n + 1, 1);
    return frames.empty() ? 0 : frames.front().line;
}

}  // namespace TavoBasic::Net
