// The network layer's time-stamped log lines.
#include <gtest/gtest.h>

#include <regex>

#include "NetTestSupport.h"
#include "framework/message/TCPDefine.h"

using TavoBasic::Net::TCPDefine;

// Captures two log calls and checks the stamp, text and caller's line number in them, then clears
// the mask and expects an error call to add nothing.
TEST(TCPDefine, LinesCarryTimeAndTheCallersLine) {
    nettest::LogCapture log;
    // Correct only while Log stays directly below; LogInfo, one further down, is matched against
    // line + 1.
    int line = __LINE__ + 1;
    TCPDefine::Log("hello", 32);
    TCPDefine::LogInfo();
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[socket\]\d\d:\d\d:\d\d\.\d{3} {8})" + std::to_string(line) + ":hello")))
        << lines[0];
    EXPECT_NE(lines[1].find("," + std::to_string(line + 1)), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("TestBody"), std::string::npos) << lines[1];
    TavoBasic::XDebug::SetMask(0);
    TCPDefine::LogError("quiet", 32);
    EXPECT_EQ(log.Lines().size(), 2u);
}
