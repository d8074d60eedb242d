// Numbers given on the tools' command lines. The whole text must be one finite decimal number inside
// the range the option allows: "nan", "inf", "12abc", "1e20" for a count or "-5" for a delay never
// reach a conversion that could overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace salon::cli {

// A whole decimal number ("-" allowed, no "+", no spaces, no exponent) in [min, max].
std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max);
// A whole decimal number without a sign, in [0, max] (the full unsigned 64-bit range when asked).
std::optional<uint64_t> ParseUnsigned(std::string_view text, uint64_t max);
// A finite decimal number, fixed or exponent form ("0.25", "2e-3"), in [min, max].
std::optional<double> ParseReal(std::string_view text, double min, double max);

// The usage line for a value that did not parse, e.g.
//   --drop-every: "1e20" is not a whole number from 0 to 2147483647
std::string IntegerError(std::string_view option, std::string_view text, int64_t min, int64_t max);
//   --duration: "nan" is not a number from 0 to 86400
std::string RealError(std::string_view option, std::string_view text, double min, double max);

// Parses into `out` (which keeps its value on failure); on failure sets `error` from the helpers above.
template <class Int>
bool ParseIntegerOption(std::string_view option, std::string_view text, int64_t min, int64_t max, Int& out,
                        std::string& error) {
    auto value = ParseInteger(text, min, max);
    if (!value) {
        error = IntegerError(option, text, min, max);
        return false;
    }
    out = static_cast<Int>(*value);
    return true;
}
bool ParseRealOption(std::string_view option, std::string_view text, double min, double max, double& out,
                     std::string& error);

}  // namespace salon::cli
