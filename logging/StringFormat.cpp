// Numbered-placeholder formatting.
#include "logging/StringFormat.h"

namespace TavoBasic {

// Expands numbered placeholders in a single pass over the format. Doubled braces are tested first,
// so "{{0}}" gives "{0}" and not an argument. Argument text goes straight to the output and is not
// scanned again, so braces inside it come out unchanged.
std::string FormatWithArgs(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            i += 2;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        std::size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        std::string_view inside = format.substr(i + 1, close - i - 1);
        std::size_t digits = 0;
        std::size_t index = 0;
        // Stopping at nine digits keeps the index from overflowing; a tenth digit then fails the
        // check below, and the placeholder stays as written. "{1,5}" stops at the comma with index
        // 1.
        while (digits < inside.size() && inside[digits] >= '0' && inside[digits] <= '9' && digits < 9) {
            index = index * 10 + static_cast<std::size_t>(inside[digits] - '0');
            ++digits;
        }
        bool wellFormed = digits > 0 && (digits == inside.size() || inside[digits] == ',' || inside[digits] == ':');
        if (wellFormed && index < args.size()) {
            out += args[index];
        } else {
            out.append(format.substr(i, close - i + 1));
        }
        i = close + 1;
    }
    return out;
}

}  // namespace TavoBasic
