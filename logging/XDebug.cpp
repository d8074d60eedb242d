// Channel mask, channel names and the writer reference.
#include "logging/XDebug.h"

#include <charconv>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "logging/LogWriteOut.h"

namespace TavoBasic {
namespace {

// Prefixes messages with their channel name and passes them to the platform log, reads channel
// masks from text, and holds the shared reference to the log writer. The header's templates test
// the mask before calling Write or WriteFormat, so it is not tested again here. Names and writer
// have separate locks, and the writer's lock is not held while a writer is released.
std::shared_mutex& NamesMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

std::mutex& WriterMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers must hold WriterMutex for as long as they use the returned reference.
std::shared_ptr<LogWriteOut>& Writer() {
    static std::shared_ptr<LogWriteOut> writer;
    return writer;
}

}  // namespace

std::string XDebug::Key2Name(uint32_t key) {
    std::shared_lock lock(NamesMutex());
    // Uses find because operator[] would insert a missing key, which a shared lock does not
    // permit.
    auto it = keyDic.find(key);
    return it == keyDic.end() ? std::string("NoName") : it->second;
}

void XDebug::AddKeyInfo(uint32_t key, std::string name) {
    std::unique_lock lock(NamesMutex());
    keyDic[key] = std::move(name);
}

bool XDebug::ParseMask(std::string_view text, uint32_t& mask) {
    uint32_t result = 0;
    bool any = false;
    std::size_t start = 0;
    // The "<=" allows one more round at the very end, so empty text or a trailing separator, as in
    // "dev1,", yields an empty part and is refused.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(",|", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (part.empty()) return false;
        if (part == "all") {
            result = 0xFFFFFFFFu;
        } else if (part == "none") {
            // adds nothing
        } else if (part[0] >= '0' && part[0] <= '9') {
            int base = 10;
            if (part.size() > 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
                part.remove_prefix(2);
                base = 16;
            }
            uint32_t value = 0;
            auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value, base);
            // Both checks are needed: the first catches values above 32 bits, the second leftover
            // characters, as in "12ab".
            if (ec != std::errc() || ptr != part.data() + part.size()) return false;
            result |= value;
        } else {
            bool found = false;
            std::shared_lock lock(NamesMutex());
            // No early exit: names need not be unique, and all keys that share the name are added.
            for (const auto& [key, name] : keyDic) {
                if (name == part) {
                    result |= key;
                    found = true;
                }
            }
            if (!found) return false;
        }
        any = true;
        start = end + 1;
    }
    if (!any) return false;
    // Written only once every part has parsed. With the names registered, "socket|4" gives 32 | 4
    // = 36.
    mask = result;
    return true;
}

void XDebug::SetWriteOut(std::shared_ptr<LogWriteOut> writer) {
    std::shared_ptr<LogWriteOut> previous;
    {
        std::lock_guard lock(WriterMutex());
        previous = std::exchange(Writer(), std::move(writer));
    }
    // Runs after the lock is dropped, since WriteOut takes the same non-recursive mutex. The
    // comparison keeps a writer running when it is set again.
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
