// The trace file: creation beside the data folder, the platform log hook and the line format.
#include "logging/DebugTrace.h"

#include <filesystem>

#include "logging/LocalTime.h"
#include "platform/files/Paths.h"

namespace TavoBasic {
namespace {

std::mutex& InstanceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::atomic<DebugTrace*> g_Instance{nullptr};

// Deep enough for any real stack; the outermost frames are the ones written.
constexpr int kMaxCapturedFrames = 4096;

}  // namespace

DebugTrace& DebugTrace::Instance() {
    DebugTrace* instance = g_Instance.load(std::memory_order_acquire);
    if (!instance) {
        std::lock_guard lock(InstanceMutex());
        instance = g_Instance.load(std::memory_order_relaxed);
        if (!instance) {
            // Never deleted: log hooks on other threads may reach it until the process ends.
            instance = new DebugTrace();
            g_Instance.store(instance, std::memory_order_release);
        }
    }
    return *instance;
}

void DebugTrace::SetLogOptions(bool logEnable, int32_t showFrams, platform::LogLevel filterLogType,
                               bool editorCreate) {
    platform::Log::SetEnabled(logEnable);
    platform::Log::SetFilter(filterLogType);
    isEditorCreate = editorCreate;
    showFrames.store(showFrams <= 0 ? 1000 : showFrams);
}

void DebugTrace::StartTrace() {
    if (!platform::Log::Enabled()) return;
    {
        std::lock_guard lock(m_FileMutex);
        if (fileStream) return;
    }
    CreateOutlog();
}

void DebugTrace::CreateOutlog() {
    namespace fs = std::filesystem;
    std::string dataDir = platform::Paths::DataDir();
    // Resolved by name rather than by the kernel, so the folder is found even before the data folder
    // itself has been made.
    std::string folder = (fs::path(dataDir) / ".." / "OutLog").lexically_normal().string();
    std::string error;
    if (!platform::Paths::CreateDirectories(folder, &error)) {
        platform::Log::Error("DebugTrace: " + error);
        return;
    }
    std::string path = platform::Paths::Join(folder, FormatLocalTimeNow("yyyyMMddHHmmss") + "_log.txt");
    // Appending: a second trace in the same second must not write over the first one's lines.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        platform::Log::Error("DebugTrace: cannot open log file '" + path + "'");
        return;
    }
    {
        std::lock_guard lock(m_FileMutex);
        fileStream = file;
        m_FilePath = path;
    }
    // The trace handed in is not used: the file shows this hook's own stack.
    m_HookId = platform::Log::AddHook(
        [this](const std::string& text, const platform::LogStack&, platform::LogLevel level) { OnLog(text, level); });
}

void DebugTrace::CloseTrace() {
    if (m_HookId != 0) {
        platform::Log::RemoveHook(m_HookId);
        m_HookId = 0;
    }
    std::lock_guard lock(m_FileMutex);
    if (fileStream) {
        std::fclose(fileStream);
        fileStream = nullptr;
    }
    m_FilePath.clear();
}

std::string DebugTrace::FilePath() const {
    std::lock_guard lock(m_FileMutex);
    return m_FilePath;
}

std::string DebugTrace::FrameName(const std::string& demangled) {
    if (demangled.empty()) return "?";
    std::string name = demangled;
    // Drop a trailing " const" and similar qualifiers, then the argument list.
    std::size_t close = name.rfind(')');
    if (close != std::string::npos) {
        int depth = 0;
        for (std::size_t i = close + 1; i-- > 0;) {
            if (name[i] == ')') ++depth;
            if (name[i] == '(' && --depth == 0) {
                if (i > 0) name.resize(i);
                break;
            }
        }
    }
    // Drop a return type: the last blank outside template brackets.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(') ++depth;
        else if ((c == '>' || c == ')') && depth > 0) --depth;
        else if (c == ' ' && depth == 0) start = i + 1;
    }
    name = name.substr(start);
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out.empty() ? "?" : out;
}

void DebugTrace::OnLog(const std::string& text, platform::LogLevel level) {
    if (level == platform::LogLevel::Warning) return;
    // Addresses first; only the frames that are written are looked up, and without their file.
    const platform::StackTrace frames = platform::StackTrace::Capture(1, kMaxCapturedFrames);
    int32_t count = showFrames.load();
    if (static_cast<int32_t>(frames.size()) < count) {
        count = static_cast<int32_t>(frames.size());
        showFrames.store(count);
    }
    std::string frameText;
    for (std::size_t i = frames.size() - static_cast<std::size_t>(count); i < frames.size(); ++i) {
        const platform::StackFrame frame = frames.Frame(i, false);
        frameText += "at [" + FrameName(frame.function) + ".Line:" + std::to_string(frame.line) + "]\n" +
                     std::string(12, ' ');
    }
    std::string line = "time: " + FormatLocalTimeNow("HH:mm:ss") + "   logType: " + platform::LogLevelName(level) +
                       "    logString: " + text + " \nstackTrace: " + frameText + " \r\n \n";
    std::lock_guard lock(m_FileMutex);
    if (!fileStream) return;
    std::fwrite(line.data(), 1, line.size(), fileStream);
    std::fflush(fileStream);
}

}  // namespace TavoBasic
