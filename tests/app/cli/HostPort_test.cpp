// Addresses on the tools' command lines: numeric hosts or localhost, ports by the option's rule.
#include <gtest/gtest.h>

#include "app/cli/HostPort.h"

using namespace salon::cli;

TEST(HostPort, ParsesByTheOptionsRule) {
    HostPortRule required;
    HostPortRule listening;
    listening.defaultPort = 7777;
    listening.portZero = true;
    struct Case {
        const char* text;
        const HostPortRule& rule;
        // No value means that the text must be refused.
        std::optional<std::string> expected;  // ToString of the result
    } cases[] = {
        {"127.0.0.1:80", required, "127.0.0.1:80"},
        {"localhost:80", required, "127.0.0.1:80"},
        {"[::1]:80", required, "[::1]:80"},
        {"127.0.0.1", required, std::nullopt},
        {"127.0.0.1:0", required, std::nullopt},
        {"127.0.0.1:65536", required, std::nullopt},
        {"127.0.0.1:-1", required, std::nullopt},
        {"127.0.0.1:8x", required, std::nullopt},
        {"example.org:80", required, std::nullopt},
        {"300.1.1.1:80", required, std::nullopt},
        {":80", required, std::nullopt},
        {"", required, std::nullopt},
        {"127.0.0.1", listening, "127.0.0.1:7777"},
        {"localhost", listening, "127.0.0.1:7777"},
        {"::1", listening, "[::1]:7777"},
        {"[::1]", listening, "[::1]:7777"},
        {"127.0.0.1:0", listening, "127.0.0.1:0"},
        {"0.0.0.0:5000", listening, "0.0.0.0:5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto parsed = ParseHostPort("--listen", c.text, c.rule, error);
        // Stops on disagreement, so that below a parsed address always has an expected text to
        // compare with.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << error;
        if (parsed) {
            EXPECT_EQ(parsed->ToString(), *c.expected);
            EXPECT_EQ(error, "");
        } else {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test: the message must open with the option and the quoted text, even when
            // that text is empty.
            EXPECT_EQ(error.rfind(std::string("--listen: \"") + c.text + "\"", 0), 0u) << error;
        }
    }
}
