// A thread-safe queue that collects platform log messages and a writer thread that drains it to a sink.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/thread/ManualResetEvent.h"

namespace TavoBasic {

class LogWriteOut : public std::enable_shared_from_this<LogWriteOut> {
public:
    struct LogItem {
        std::string messageString;
        // The logging thread's stack when the writer keeps traces (else empty); look it up with
        // Text() or Frames(), on any thread.
        platform::StackTrace stackTrace;
        platform::LogLevel logType = platform::LogLevel::Info;
        std::chrono::system_clock::time_point time;  // when queued; shown as local time
    };
    // Runs on the writer thread, one item at a time, in queue order. It must not log (every message
    // it logged would be queued again).
    using Sink = std::function<void(const LogItem& item)>;

    // Beyond this many waiting items the oldest are dropped, so a stalled sink cannot exhaust memory.
    static constexpr std::size_t kMaxQueued = 100000;

    // Hooks the new writer to the platform log and starts its thread. Without a sink, items only
    // queue up (for TakeItems). With keepStackTrace each item carries the logging thread's stack;
    // capturing it costs about a tenth of a microsecond a frame on the logging thread, so a writer
    // whose sink does not write traces (FileSink) leaves it off.
    static std::shared_ptr<LogWriteOut> Create(Sink sink = nullptr, bool keepStackTrace = false);
    // A sink appending "yyyy-MM-dd HH:mm:ss.fff [Level] message" lines to a file (created if missing);
    // returns null when the file cannot be opened.
    static Sink FileSink(const std::string& path);

    ~LogWriteOut();
    LogWriteOut(const LogWriteOut&) = delete;
    LogWriteOut& operator=(const LogWriteOut&) = delete;

    // The platform log hook; thread-safe.
    void OnLogMessageThread(const std::string& condition, const platform::LogStack& stackTrace,
                            platform::LogLevel type);
    // Wakes the writer, stops it after it has written what is queued, and unhooks from the platform
    // log. Idempotent; returns after the writer thread has ended (unless called from the sink).
    void Release();

    // Takes every queued item (for a writer of one's own when no sink was given).
    std::vector<LogItem> TakeItems();
    // Items dropped because the queue was full.
    std::size_t DroppedCount() const { return m_Dropped.load(); }

    std::atomic<bool> IsOpen{true};

private:
    LogWriteOut(Sink sink, bool keepStackTrace) : m_Sink(std::move(sink)), m_KeepStackTrace(keepStackTrace) {}
    void WriterLoop();

    std::deque<LogItem> m_vLogs;
    platform::ManualResetEvent m_writeEvent;
    std::mutex m_writeObject;
    Sink m_Sink;
    const bool m_KeepStackTrace;
    std::thread m_Writer;
    std::mutex m_ReleaseMutex;
    int m_HookId = 0;
    std::atomic<std::size_t> m_Dropped{0};
};

}  // namespace TavoBasic
