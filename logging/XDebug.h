// Logging by channel: a message reaches the platform log only when its 32-bit channel key shares a bit
// with the active mask, and the channel's name prefixes it. Start here for logging.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logging/StringFormat.h"
#include "platform/log/Log.h"

namespace TavoBasic {

class LogWriteOut;

// Thread use: the mask is atomic and may be read and changed from any thread. Channel names are
// registered at start-up (LogHelper::Init) before other threads log; Key2Name and AddKeyInfo still
// take a lock, so a late registration is safe, but code that touches keyDic directly must stay on the
// start-up path.
class XDebug {
public:
    static inline std::map<uint32_t, std::string> keyDic;
    static inline std::atomic<uint32_t> curState{0};

    static bool Active(uint32_t key) { return (key & curState.load(std::memory_order_relaxed)) != 0; }
    static std::string Key2Name(uint32_t key);
    static void AddKeyInfo(uint32_t key, std::string name);

    // Switches channels on at run time (`salon --log-channels MASK`); LogHelper::ALLLOG for all.
    static void SetMask(uint32_t mask) { curState.store(mask, std::memory_order_relaxed); }
    static uint32_t Mask() { return curState.load(std::memory_order_relaxed); }
    // Reads a mask as given on a command line: a number (decimal or 0x hex), "all", "none", or
    // registered channel names, any of these joined by ',' or '|' ("socket,sys", "0x30000|dev1").
    // False, with `mask` untouched, on anything else.
    static bool ParseMask(std::string_view text, uint32_t& mask);

    // The content is turned into text only when the channel is active.
    template <class T>
    static void Log(const T& content, uint32_t key) {
        if (Active(key)) Write(platform::LogLevel::Info, key, ToLogText(content));
    }
    template <class T>
    static void LogWarning(const T& content, uint32_t key) {
        if (Active(key)) Write(platform::LogLevel::Warning, key, ToLogText(content));
    }
    template <class T>
    static void LogError(const T& content, uint32_t key) {
        if (Active(key)) Write(platform::LogLevel::Error, key, ToLogText(content));
    }

    // `format` takes the args through "{0}", "{1}", ... (see StringFormat.h).
    template <class... Args>
    static void LogFormat(uint32_t key, std::string_view format, const Args&... args) {
        if (Active(key)) WriteFormat(platform::LogLevel::Info, key, format, {ToLogText(args)...});
    }
    template <class... Args>
    static void LogErrorFormat(uint32_t key, std::string_view format, const Args&... args) {
        if (Active(key)) WriteFormat(platform::LogLevel::Error, key, format, {ToLogText(args)...});
    }

    // The writer in use, if any. XDebug keeps it alive until SafeReleaseWriteOut.
    static void SetWriteOut(std::shared_ptr<LogWriteOut> writer);
    static std::shared_ptr<LogWriteOut> WriteOut();
    // Releases the writer (stopping its thread) and forgets it; does nothing when none is set.
    static void SafeReleaseWriteOut();

private:
    static void Write(platform::LogLevel level, uint32_t key, const std::string& content);
    static void WriteFormat(platform::LogLevel level, uint32_t key, std::string_view format,
                            const std::vector<std::string>& args);
};

}  // namespace TavoBasic
