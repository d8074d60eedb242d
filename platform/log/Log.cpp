// Console log, hook list and stack capture (Boost.Stacktrace's backtrace backend gives file and line).
#include "platform/log/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>

#ifndef BOOST_STACKTRACE_LINK
#define BOOST_STACKTRACE_LINK
#endif
#include <boost/stacktrace.hpp>

namespace platform {
namespace {

struct HookEntry {
    int id;
    Log::Hook hook;
};

struct LogState {
    std::mutex mutex;  // guards hooks (copy-on-write) and console writes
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
    boost::stacktrace::stacktrace trace(static_cast<std::size_t>(skip + 1), static_cast<std::size_t>(maxFrames));
    std::vector<StackFrame> frames;
    frames.reserve(trace.size());
    for (const auto& frame : trace) {
        StackFrame out;
        out.function = frame.name();
        out.file = frame.source_file();
        out.line = static_cast<int>(frame.source_line());
        frames.push_back(std::move(out));
    }
    return frames;
}

std::string StackTraceText(int skip, int maxFrames) {
    std::ostringstream text;
    for (const StackFrame& frame : CaptureStack(skip + 1, maxFrames)) {
        text << (frame.function.empty() ? "?" : frame.function);
        if (!frame.file.empty()) text << " at " << frame.file << ":" << frame.line;
        text << "\n";
    }
    return text.str();
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    if (!state.enabled.load() || static_cast<int>(level) < state.filter.load()) return;
    std::shared_ptr<const std::vector<HookEntry>> hooks;
    {
        std::lock_guard lock(state.mutex);
        if (state.console.load()) {
            std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
        }
        hooks = state.hooks;
    }
    if (hooks->empty()) return;
    const std::string text(message);
    const std::string trace = StackTraceText(1);
    for (const HookEntry& entry : *hooks) entry.hook(text, trace, level);
}

int Log::AddHook(Hook hook) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    auto next = std::make_shared<std::vector<HookEntry>>(*state.hooks);
    const int id = state.nextId++;
    next->push_back({id, std::move(hook)});
    state.hooks = std::move(next);
    return id;
}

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
void Log::SetConsole(bool on) { State().console = on; }

}  // namespace platform
