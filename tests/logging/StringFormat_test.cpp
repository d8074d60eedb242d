// Numbered placeholders and the text of values.
#include "logging/StringFormat.h"

#include <gtest/gtest.h>

using TavoBasic::FormatWithArgs;
using TavoBasic::StringFormat;

// Checks how numbered placeholders are filled, first by FormatWithArgs from ready strings, then by
// StringFormat, which turns typed values into text itself.
TEST(StringFormat, Placeholders) {
    struct Case {
        const char* format;
        std::vector<std::string> args;
        const char* expected;
    };
    // In "{{{0}}}" the outer pairs each become one brace and the inner {0} is filled, giving
    // "{x}". An index too large for the arguments, even one beyond 32 bits, leaves the placeholder
    // as written.
    const Case cases[] = {
        {"a{0}", {"5"}, "a5"},
        {"{0}{1}{0}", {"x", "y"}, "xyx"},
        {"{{0}}", {"x"}, "{0}"},
        {"{{{0}}}", {"x"}, "{x}"},
        {"{1}", {"x"}, "{1}"},            // missing argument: kept as written
        {"{0,5}|{0:N2}", {"x"}, "x|x"},   // alignment and format parts ignored
        {"{a}", {"x"}, "{a}"},
        {"{}", {"x"}, "{}"},
        {"tail {", {"x"}, "tail {"},
        {"lone } brace", {}, "lone } brace"},
        {"{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
        {"{99999999999}", {"x"}, "{99999999999}"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.expected, FormatWithArgs(c.format, c.args));
    }
}

TEST(StringFormat, ValueText) {
    EXPECT_EQ("1 True False 2.5 c str", StringFormat("{0} {1} {2} {3} {4} {5}", 1, true, false, 2.5, 'c', std::string("str")));
    EXPECT_EQ("-7 4294967295", StringFormat("{0} {1}", -7, 0xFFFFFFFFu));
    // A null C string must come out as empty text; building a std::string from it would be
    // undefined.
    const char* none = nullptr;
    EXPECT_EQ("[]", StringFormat("[{0}]", none));
}
