// Channel mask, channel names and the writer reference.
#include "logging/XDebug.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

#include "logging/LogWriteOut.h"

namespace TavoBasic {
namespace {

std::shared_mutex& NamesMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

std::mutex& WriterMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<LogWriteOut>& Writer() {
    static std::shared_ptr<LogWriteOut> writer;
    return writer;
}

}  // namespace

std::string XDebug::Key2Name(uint32_t key) {
    std::shared_lock lock(NamesMutex());
    auto it = keyDic.find(key);
    return it == keyDic.end() ? std::string("NoName") : it->second;
}

void XDebug::AddKeyInfo(uint32_t key, std::string name) {
    std::unique_lock lock(NamesMutex());
    keyDic[key] = std::move(name);
}

void XDebug::SetWriteOut(std::shared_ptr<LogWriteOut> writer) {
    std::shared_ptr<LogWriteOut> previous;
    {
        std::lock_guard lock(WriterMutex());
        previous = std::exchange(Writer(), std::move(writer));
    }
    if (previous && previous != WriteOut()) previous->Release();
}

std::shared_ptr<LogWriteOut> XDebug::WriteOut() {
    std::lock_guard lock(WriterMutex());
    return Writer();
}

void XDebug::SafeReleaseWriteOut() {
    std::shared_ptr<LogWriteOut> writer;
    {
        std::lock_guard lock(WriterMutex());
        writer = std::move(Writer());
        Writer().reset();
    }
    // Released outside the lock: Release joins the writer thread.
    if (writer) writer->Release();
}

void XDebug::Write(platform::LogLevel level, uint32_t key, const std::string& content) {
    std::string text = "[" + Key2Name(key) + "]" + content;
    platform::Log::Write(level, text);
}

void XDebug::WriteFormat(platform::LogLevel level, uint32_t key, std::string_view format,
                         const std::vector<std::string>& args) {
    // Two passes as the channel format is built first: "[name]" + format, then the args go in. Only
    // the caller's format can hold placeholders, so a brace in a channel name is escaped.
    std::string name = Key2Name(key);
    std::string escaped;
    for (char c : name) {
        escaped += c;
        if (c == '{' || c == '}') escaped += c;
    }
    std::string channelFormat = "[" + escaped + "]" + std::string(format);
    platform::Log::Write(level, FormatWithArgs(channelFormat, args));
}

}  // namespace TavoBasic
