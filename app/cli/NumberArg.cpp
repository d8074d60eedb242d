// Strict number parsing over std::from_chars: no locale, no leading spaces, nothing left over.
#include "app/cli/NumberArg.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace salon::cli {

// Parses numbers in two layers. The parsers let from_chars read as much as it can from the start
// of the text, then demand that it stopped exactly at the end and that the value is in range,
// answering with no value otherwise. The option functions wrap them, turning a refusal into a
// usage line that names the option and its range.
std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max) {
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // "1e20" stops at the "e" with value 1, so ptr != end refuses it; twenty nines overflow
    // int64_t and are refused through ec.
    if (ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

std::optional<uint64_t> ParseUnsigned(std::string_view text, uint64_t max) {
    // The empty test must come first, since text[0] needs a character to look at.
    if (text.empty() || text[0] == '-') return std::nullopt;
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value > max) return std::nullopt;
    return value;
}

std::optional<double> ParseReal(std::string_view text, double min, double max) {
    // from_chars also reads "inf", "nan" and "infinity"; those are refused by the finiteness check.
    if (text.empty()) return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // NaN compares false with both bounds, so without isfinite the range test alone would let it
    // through.
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < min || value > max) return std::nullopt;
    return value;
}

namespace {
// A stream writes 86400 as "86400" and 0.001 as "0.001", where std::to_string would pad both to
// six decimals.
std::string Real(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
}  // namespace

std::string IntegerError(std::string_view option, std::string_view text, int64_t min, int64_t max) {
    return std::string(option) + ": \"" + std::string(text) + "\" is not a whole number from " + std::to_string(min) +
           " to " + std::to_string(max);
}

std::string RealError(std::string_view option, std::string_view text, double min, double max) {
    return std::string(option) + ": \"" + std::string(text) + "\" is not a number from " + Real(min) + " to " + Real(max);
}

bool ParseRealOption(std::string_view option, std::string_view text, double min, double max, double& out,
                     std::string& error) {
    auto value = ParseReal(text, min, max);
    if (!value) {
        error = RealError(option, text, min, max);
        return false;
    }
    out = *value;
    return true;
}

}  // namespace salon::cli
