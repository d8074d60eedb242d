// The log queue, its hook and its writer thread.
#include "logging/LogWriteOut.h"

#include <cstdio>

#include "logging/LocalTime.h"

namespace TavoBasic {

std::shared_ptr<LogWriteOut> LogWriteOut::Create(Sink sink, bool keepStackTrace) {
    std::shared_ptr<LogWriteOut> writer(new LogWriteOut(std::move(sink), keepStackTrace));
    // The hook holds only a weak reference: the platform log may still be running a copy of it on
    // another thread after RemoveHook, and that call must not reach a destroyed writer.
    std::weak_ptr<LogWriteOut> weak = writer;
    writer->m_HookId = platform::Log::AddHook(
        [weak](const std::string& message, const platform::LogStack& trace, platform::LogLevel level) {
            if (auto self = weak.lock()) self->OnLogMessageThread(message, trace, level);
        });
    if (writer->m_Sink) writer->m_Writer = std::thread([raw = writer.get()] { raw->WriterLoop(); });
    return writer;
}

LogWriteOut::~LogWriteOut() {
    // May run on a logging thread (the hook's temporary owner can be the last one); joining the
    // writer from there is fine, as the writer thread itself never owns the object.
    Release();
}

void LogWriteOut::OnLogMessageThread(const std::string& condition, const platform::LogStack& stackTrace,
                                     platform::LogLevel type) {
    if (!IsOpen.load()) return;
    // Captured here, on the logging thread and outside the lock; looked up by whoever writes it.
    LogItem item{condition, m_KeepStackTrace ? stackTrace.Capture() : platform::StackTrace(), type,
                 std::chrono::system_clock::now()};
    {
        std::lock_guard lock(m_writeObject);
        if (m_vLogs.size() >= kMaxQueued) {
            m_vLogs.pop_front();
            ++m_Dropped;
        }
        m_vLogs.push_back(std::move(item));
    }
    m_writeEvent.Set();
}

void LogWriteOut::Release() {
    std::lock_guard releaseLock(m_ReleaseMutex);
    m_writeEvent.Set();
    IsOpen.store(false);
    if (m_HookId != 0) {
        platform::Log::RemoveHook(m_HookId);
        m_HookId = 0;
    }
    m_writeEvent.Set();
    if (m_Writer.joinable() && m_Writer.get_id() != std::this_thread::get_id()) m_Writer.join();
}

std::vector<LogWriteOut::LogItem> LogWriteOut::TakeItems() {
    std::lock_guard lock(m_writeObject);
    std::vector<LogItem> items(std::make_move_iterator(m_vLogs.begin()), std::make_move_iterator(m_vLogs.end()));
    m_vLogs.clear();
    return items;
}

void LogWriteOut::WriterLoop() {
    for (;;) {
        m_writeEvent.Wait();
        bool open = true;
        std::deque<LogItem> batch;
        {
            // Reset under the queue lock: an item appended after this point sets the event again.
            // The open flag is read after the reset: Release clears it before its last Set, so either
            // the clear is seen here or that Set wakes the next Wait (read before, the Set was lost).
            std::lock_guard lock(m_writeObject);
            batch.swap(m_vLogs);
            m_writeEvent.Reset();
            open = IsOpen.load();
        }
        for (const LogItem& item : batch) m_Sink(item);
        if (!open) {
            // Released: whatever arrived while the last batch was written goes out too.
            std::lock_guard lock(m_writeObject);
            for (const LogItem& item : m_vLogs) m_Sink(item);
            m_vLogs.clear();
            return;
        }
    }
}

LogWriteOut::Sink LogWriteOut::FileSink(const std::string& path) {
    std::FILE* raw = std::fopen(path.c_str(), "ab");
    if (!raw) return nullptr;
    std::shared_ptr<std::FILE> file(raw, [](std::FILE* f) { std::fclose(f); });
    return [file](const LogItem& item) {
        std::string line = FormatLocalTime(item.time, "yyyy-MM-dd HH:mm:ss.fff") + " [" +
                           platform::LogLevelName(item.logType) + "] " + item.messageString + "\n";
        std::fwrite(line.data(), 1, line.size(), file.get());
        std::fflush(file.get());
    };
}

}  // namespace TavoBasic
