// Composite formatting with numbered placeholders ("{0}", "{1}", ...), the form the log channels use.
#pragma once

#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace TavoBasic {

// The text a value shows in a log line: strings as they are (a null char pointer as empty), bools as "True"/"False", anything else
// through operator<<.
template <class T>
std::string ToLogText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_pointer_v<T> && std::is_convertible_v<const T&, std::string_view>) {
        return value ? std::string(value) : std::string();  // a null text logs as empty
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else {
        std::ostringstream text;
        text << value;
        return text.str();
    }
}

// Replaces "{N}" (optionally "{N,width}" or "{N:format}", whose extra parts are ignored) by args[N];
// "{{" and "}}" stand for single braces. A placeholder naming a missing argument, or a lone brace, is
// kept as written rather than dropped, so a bad format never loses the rest of the message.
std::string FormatWithArgs(std::string_view format, const std::vector<std::string>& args);

template <class... Args>
std::string StringFormat(std::string_view format, const Args&... args) {
    return FormatWithArgs(format, std::vector<std::string>{ToLogText(args)...});
}

}  // namespace TavoBasic
