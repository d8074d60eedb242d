// Local date and time as text, with the patterns the log lines use ("HH:mm:ss.fff", "yyyyMMddHHmmss").
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace TavoBasic {

// Pattern letters: yyyy (year), MM (month), dd (day), HH (hour 00-23), mm (minute), ss (second),
// fff (milliseconds); anything else is copied as it stands.
std::string FormatLocalTime(std::chrono::system_clock::time_point time, std::string_view pattern);
inline std::string FormatLocalTimeNow(std::string_view pattern) {
    return FormatLocalTime(std::chrono::system_clock::now(), pattern);
}

}  // namespace TavoBasic
