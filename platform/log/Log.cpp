// Console log, hook list and the hooks' lazily captured stack traces.
#include "platform/log/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace platform {
namespace {

// Filters each message, prints it to stderr and passes it to the registered hooks. Write() holds
// the mutex only to print and to take a snapshot of the hook list, then calls the hooks unlocked.
// Adding or removing a hook swaps in a changed copy, so a snapshot in use is never modified. The
// stack trace is captured only if a hook asks for it.
struct HookEntry {
    int id;
    Log::Hook hook;
};

struct LogState {
    std::mutex mutex;  // guards hooks (copy-on-write) and console writes
    // Starts as an empty list, not null, because Write() and AddHook() dereference it unchecked.
    std::shared_ptr<const std::vector<HookEntry>> hooks = std::make_shared<std::vector<HookEntry>>();
    int nextId = 1;
    std::atomic<bool> enabled{true};
    std::atomic<int> filter{static_cast<int>(LogLevel::Info)};
    std::atomic<bool> console{true};
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "Info";
        case LogLevel::Warning: return "Warning";
        case LogLevel::Error: return "Error";
    }
    return "Info";
}

std::vector<StackFrame> CaptureStack(int skip, int maxFrames) {
    // The extra 1 leaves this function's own frame out of the result.
    return StackTrace::Capture(skip + 1, maxFrames).Frames();
}

std::string StackTraceText(int skip, int maxFrames) { return StackTrace::Capture(skip + 1, maxFrames).Text(); }

// The first call captures and stores the trace; later calls, including those from other hooks
// given the same object, reuse it.
const StackTrace& LogStack::Capture() const {
    if (!m_Captured) {
        m_Trace = StackTrace::CaptureFrom(m_CallerReturn);
        m_Captured = true;
    }
    return m_Trace;
}

// Not inlined, so that its return address is in the code that logged (Info, Warning and Error are
// inline).
__attribute__((noinline)) void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    if (!state.enabled.load() || static_cast<int>(level) < state.filter.load()) return;
    std::shared_ptr<const std::vector<HookEntry>> hooks;
    {
        // The lock ends before the hooks run, so a hook may itself log or change the hook list
        // without deadlocking. A hook removed meanwhile can still receive this message.
        std::lock_guard lock(state.mutex);
        if (state.console.load()) {
            // A string_view need not end in a null character, hence the explicit length.
            std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
        }
        hooks = state.hooks;
    }
    if (hooks->empty()) return;
    const std::string text(message);
    const LogStack trace(__builtin_return_address(0));
    for (const HookEntry& entry : *hooks) entry.hook(text, trace, level);
}

int Log::AddHook(Hook hook) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    auto next = std::make_shared<std::vector<HookEntry>>(*state.hooks);
    // Ids count up from 1 and are not reused after a removal.
    const int id = state.nextId++;
    next->push_back({id, std::move(hook)});
    state.hooks = std::move(next);
    return id;
}

int Log::AddHook(TextHook hook) {
    // Text() is called for each message, so a text hook always pays for the capture that a plain
    // Hook can skip.
    return AddHook(Hook([hook = std::move(hook)](const std::string& message, const LogStack& stackTrace,
                                                 LogLevel level) { hook(message, stackTrace.Text(), level); }));
}

// An unknown id leaves the same entries in place.
void Log::RemoveHook(int id) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    auto next = std::make_shared<std::vector<HookEntry>>();
    for (const HookEntry& entry : *state.hooks)
        if (entry.id != id) next->push_back(entry);
    state.hooks = std::move(next);
}

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::Enabled() { return State().enabled; }
void Log::SetFilter(LogLevel lowest) { State().filter = static_cast<int>(lowest); }
LogLevel Log::Filter() { return static_cast<LogLevel>(State().filter.load()); }
// Turning the console off stops only the stderr line; hooks are still called.
void Log::SetConsole(bool on) { State().console = on; }

}  // namespace platform
