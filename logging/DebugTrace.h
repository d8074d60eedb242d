// An optional log file that receives every non-warning platform log message with its time, level and
// the logging thread's stack trace. The file goes to "OutLog" beside the data folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/log/Log.h"

namespace TavoBasic {

class DebugTrace {
public:
    // The single instance, made on first use.
    static DebugTrace& Instance();

    // Switches the platform log on or off and sets the lowest level it lets through (for every
    // hook, not only this one). showFrams 0 (or less) means 1000.
    void SetLogOptions(bool logEnable, int32_t showFrams, platform::LogLevel filterLogType, bool editorCreate);
    // Creates the log file and hooks it to the platform log when the log is enabled. This build never
    // runs inside the authoring editor, so isEditorCreate does not hold it back. A trace already
    // running is left as it is.
    void StartTrace();
    // Unhooks and closes the file. Safe to call when no trace runs.
    void CloseTrace();

    // The open file's path, empty when none.
    std::string FilePath() const;

    bool isEditorCreate = false;
    // Frames written per message; lowered for good the first time a stack is shallower.
    std::atomic<int32_t> showFrames{1000};

    // The frame text of one stack frame: "ns.Class.Method" from a demangled "ret ns::Class::Method(args)".
    static std::string FrameName(const std::string& demangled);

private:
    DebugTrace() = default;
    void CreateOutlog();
    void OnLog(const std::string& text, platform::LogLevel level);

    // Guards the file: messages arrive on any thread, and unguarded writes would interleave.
    mutable std::mutex m_FileMutex;
    std::FILE* fileStream = nullptr;  // the writer: UTF-8 bytes as they are, flushed per message
    std::string m_FilePath;
    int m_HookId = 0;
};

}  // namespace TavoBasic
