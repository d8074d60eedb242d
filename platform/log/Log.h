// The platform log: a console log with info, warning and error levels, and hooks that see every message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel : int32_t { Info = 0, Warning = 1, Error = 2 };

// "Info", "Warning" or "Error".
const char* LogLevelName(LogLevel level);

struct StackFrame {
    std::string function;  // demangled, may be empty when unknown
    std::string file;      // source file, empty without debug information
    int line = 0;
};

// Frames of the calling thread, innermost first, skipping `skip` frames above the caller.
std::vector<StackFrame> CaptureStack(int skip = 0, int maxFrames = 64);
// The same as text, one "function at file:line" per line.
std::string StackTraceText(int skip = 0, int maxFrames = 64);

class Log {
public:
    // Called on the thread that logged, after the console write. `stackTrace` is the logging thread's
    // stack with file and line. A hook must not log itself (it would recurse) and must be thread-safe.
    using Hook = std::function<void(const std::string& message, const std::string& stackTrace, LogLevel level)>;

    static void Write(LogLevel level, std::string_view message);
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    // Returns an id for RemoveHook. Thread-safe. A message being logged on another thread while
    // RemoveHook runs may still reach the hook just after RemoveHook returns: a hook keeps what it
    // writes to alive by itself (a shared_ptr it captures), not by the caller's scope.
    static int AddHook(Hook hook);
    static void RemoveHook(int id);

    // Whether messages are logged at all, and the lowest level let through (both apply to hooks too).
    static void SetEnabled(bool enabled);
    static bool Enabled();
    static void SetFilter(LogLevel lowest);
    static LogLevel Filter();

    // Console output goes to standard error unless switched off (tests, tools with their own output).
    static void SetConsole(bool on);
};

}  // namespace platform
