// The platform log: a console log with info, warning and error levels, and hooks that see every message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/StackTrace.h"

namespace platform {

enum class LogLevel : int32_t { Info = 0, Warning = 1, Error = 2 };

// "Info", "Warning" or "Error".
const char* LogLevelName(LogLevel level);

// Frames of the calling thread, innermost first, skipping `skip` frames above the caller, looked up.
std::vector<StackFrame> CaptureStack(int skip = 0, int maxFrames = 64);
// The same as text, one "function at file:line" per line.
std::string StackTraceText(int skip = 0, int maxFrames = 64);

// The stack trace a log hook receives: the logging thread's stack from the code that logged outwards.
// It is captured only when a hook asks for it, during that hook's call (the stack is gone once the
// line is logged), and the hooks of one line share the capture. So a line none of whose hooks wants
// its trace costs no unwinding, and only the traces that are used are looked up.
class LogStack {
public:
    // `callerReturn`: the return address into the code that logged.
    explicit LogStack(const void* callerReturn) : m_CallerReturn(callerReturn) {}
    LogStack(const LogStack&) = delete;
    LogStack& operator=(const LogStack&) = delete;

    // Captures on the first call (from the hook, on the logging thread); keep the copy to look it up
    // later, anywhere.
    const StackTrace& Capture() const;
    // The trace looked up, as StackTraceText writes it.
    std::string Text() const { return Capture().Text(); }

private:
    const void* m_CallerReturn;
    mutable bool m_Captured = false;
    mutable StackTrace m_Trace;
};

class Log {
public:
    // Called on the thread that logged, after the console write. A hook must not log itself (it would
    // recurse) and must be thread-safe; it asks `stackTrace` for the trace only when it uses it.
    using Hook = std::function<void(const std::string& message, const LogStack& stackTrace, LogLevel level)>;
    // A hook that takes the trace as looked-up text: every line it sees pays for the lookup (tens of
    // microseconds). For tools and tests; a hook that may not need the trace takes a LogStack.
    using TextHook = std::function<void(const std::string& message, const std::string& stackTrace, LogLevel level)>;

    static void Write(LogLevel level, std::string_view message);
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    // Returns an id for RemoveHook. Thread-safe. A message being logged on another thread while
    // RemoveHook runs may still reach the hook just after RemoveHook returns: a hook keeps what it
    // writes to alive by itself (a shared_ptr it captures), not by the caller's scope.
    static int AddHook(Hook hook);
    static int AddHook(TextHook hook);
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
