// Local time formatting (localtime_r is thread-safe, unlike localtime).
#include "logging/LocalTime.h"

#include <cstdio>
#include <ctime>

namespace TavoBasic {

// Turns a point in time into local text in one left-to-right pass over the pattern: each
// recognised token is replaced by a zero-padded field, and other characters are copied.
std::string FormatLocalTime(std::chrono::system_clock::time_point time, std::string_view pattern) {
    using namespace std::chrono;
    std::time_t seconds = system_clock::to_time_t(time);
    auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
    if (millis < 0) millis += 1000;
    std::tm local{};
    localtime_r(&seconds, &local);

    std::string out;
    // Sixteen bytes hold any int with its sign and terminator, and the widest field is four, so
    // nothing is cut off.
    char buffer[16];
    auto put = [&](int value, int width) {
        std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
        out += buffer;
    };
    std::size_t i = 0;
    while (i < pattern.size()) {
        std::string_view rest = pattern.substr(i);
        // Tokens are case-sensitive and must be complete: "MM" is the month and "mm" the minute,
        // while a lone "M" is copied as text.
        if (rest.starts_with("yyyy")) { put(local.tm_year + 1900, 4); i += 4; }
        else if (rest.starts_with("MM")) { put(local.tm_mon + 1, 2); i += 2; }
        else if (rest.starts_with("dd")) { put(local.tm_mday, 2); i += 2; }
        else if (rest.starts_with("HH")) { put(local.tm_hour, 2); i += 2; }
        else if (rest.starts_with("mm")) { put(local.tm_min, 2); i += 2; }
        else if (rest.starts_with("ss")) { put(local.tm_sec, 2); i += 2; }
        else if (rest.starts_with("fff")) { put(static_cast<int>(millis), 3); i += 3; }
        else { out += pattern[i]; ++i; }
    }
    return out;
}

}  // namespace TavoBasic
