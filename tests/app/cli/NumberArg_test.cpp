// The tools' shared number parsing: whole text, finite, in range.
#include <gtest/gtest.h>

#include <limits>

#include "app/cli/NumberArg.h"

using namespace salon::cli;

// Both ends of the range count as inside: 10 is accepted for 0 to 10. Several texts are refused
// for their form alone, since their values would fit: "1e3" is 1000 with a limit of 5000, and
// "0x10" is 16 with a limit of 100.
TEST(NumberArg, IntegersAreWholeAndInRange) {
    struct Case {
        const char* text;
        int64_t min, max;
        std::optional<int64_t> expected;
    } cases[] = {
        {"0", 0, 10, 0},
        {"10", 0, 10, 10},
        {"-3", -5, 5, -3},
        {"11", 0, 10, std::nullopt},
        {"-1", 0, 10, std::nullopt},
        {"", 0, 10, std::nullopt},
        {"+1", 0, 10, std::nullopt},
        {" 1", 0, 10, std::nullopt},
        {"1 ", 0, 10, std::nullopt},
        {"1e3", 0, 5000, std::nullopt},
        {"1.0", 0, 10, std::nullopt},
        {"0x10", 0, 100, std::nullopt},
        {"nan", 0, 10, std::nullopt},
        {"99999999999999999999", 0, std::numeric_limits<int64_t>::max(), std::nullopt},
        {"9223372036854775807", 0, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInteger(c.text, c.min, c.max), c.expected);
    }
    // The largest 64-bit value must pass. The next one up, tested below, must be refused and not
    // wrap round to 0.
    EXPECT_EQ(ParseUnsigned("18446744073709551615", std::numeric_limits<uint64_t>::max()),
              std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(ParseUnsigned("18446744073709551616", std::numeric_limits<uint64_t>::max()), std::nullopt);
    // Minus zero would be in range as a number; the sign alone makes it wrong for an unsigned
    // value.
    EXPECT_EQ(ParseUnsigned("-0", 5), std::nullopt);
}

// The upper end is included, as "1e2" gives exactly 100. Here exponents are allowed but
// hexadecimal is not: "0x1p3" would be 8, well inside the range. "1e400" is too large for a double
// and must not come back as infinity.
TEST(NumberArg, RealsAreFiniteAndInRange) {
    struct Case {
        const char* text;
        std::optional<double> expected;  // range [0, 100]
    } cases[] = {
        {"0", 0.0},     {"2.5", 2.5},          {"1e2", 100.0},        {"2e-3", 0.002},
        {"100.5", {}},  {"-0.5", {}},          {"nan", {}},           {"NaN", {}},
        {"inf", {}},    {"-inf", {}},          {"infinity", {}},      {"1e20", {}},
        {"1e400", {}},  {"", {}},              {"5s", {}},            {"0x1p3", {}},
        {".", {}},      {"1,5", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseReal(c.text, 0, 100), c.expected);
    }
}

TEST(NumberArg, ErrorsNameTheOptionTheTextAndTheRange) {
    int value = 7;
    std::string error;
    // The failed call must leave the variable alone, so a default set beforehand survives a bad
    // option.
    EXPECT_FALSE(ParseIntegerOption("--drop-every", "1e20", 0, 1000, value, error));
    EXPECT_EQ(value, 7) << "left as it was";
    EXPECT_EQ(error, "--drop-every: \"1e20\" is not a whole number from 0 to 1000");
    double seconds = 1;
    EXPECT_FALSE(ParseRealOption("--duration", "-5", 0.5, 60, seconds, error));
    EXPECT_EQ(error, "--duration: \"-5\" is not a number from 0.5 to 60");
    // Reuses the variables of the failed call, to show that a good text then replaces the value.
    EXPECT_TRUE(ParseRealOption("--duration", "2", 0.5, 60, seconds, error));
    EXPECT_EQ(seconds, 2.0);
}
