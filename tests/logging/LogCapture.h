// Test helper: records every platform log message while alive, with the console switched off.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/log/Log.h"

// Keeps the text and level of each platform log message while a LogCapture lives, with one mutex
// shared by the hook and the readers, since messages may come from several threads.
struct LoggedLine {
    std::string text;
    platform::LogLevel level;
};

class LogCapture {
public:
    LogCapture() {
        platform::Log::SetConsole(false);
        // The hook holds this, so the object must stay in place until the destructor removes the
        // hook.
        m_HookId = platform::Log::AddHook([this](const std::string& text, const std::string&, platform::LogLevel level) {
            std::lock_guard lock(m_Mutex);
            m_Lines.push_back({text, level});
        });
    }
    ~LogCapture() { platform::Log::RemoveHook(m_HookId); }

    std::vector<LoggedLine> Lines() {
        std::lock_guard lock(m_Mutex);
        return m_Lines;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const LoggedLine& line : Lines()) texts.push_back(line.text);
        return texts;
    }

private:
    std::mutex m_Mutex;
    std::vector<LoggedLine> m_Lines;
    int m_HookId = 0;
};
