// Channel masks, names and formatting of the channel log.
#include "logging/XDebug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "logging/LogHelper.h"
#include "logging/LogWriteOut.h"
#include "tests/logging/LogCapture.h"

using TavoBasic::LogHelper;
using TavoBasic::XDebug;

// Checks the channel log, where a message has a key made of bits and is written, with the
// channel's name in front, when the key shares a bit with the current mask. The mask, the name
// table and the writer slot are static, so the fixture resets mask and names around each test and
// LogHelper::Init fills the table again. Tests set a mask, log, and compare the texts that
// LogCapture recorded. The others cover the name table, mask parsing, release of the writer and
// use from several threads.
class XDebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Names added by another test would stay in this table, so it is cleared before Init adds
        // the standard ones; the other order would leave it empty.
        XDebug::keyDic.clear();
        XDebug::SetMask(LogHelper::NOLOG);
        LogHelper::Init();
    }
    void TearDown() override {
        XDebug::SetMask(LogHelper::NOLOG);
        XDebug::keyDic.clear();
    }
    // As a member it is hooked before SetUp runs and stays hooked until after TearDown.
    LogCapture m_Log;
};

TEST_F(XDebugTest, MaskStartsEmpty) {
    // A fresh process: nothing has touched the mask before the fixture, which only stores 0.
    EXPECT_EQ(0u, XDebug::Mask());
    XDebug::Log("x", LogHelper::Socket);
    XDebug::LogError("x", LogHelper::Socket);
    XDebug::LogFormat(LogHelper::Socket, "a{0}", 5);
    EXPECT_TRUE(m_Log.Lines().empty());
}

TEST_F(XDebugTest, MaskDecidesAndNamePrefixes) {
    struct Case {
        uint32_t mask;
        uint32_t key;
        const char* expected;  // nullptr: nothing written
    };
    // A row is active when mask & key is not 0: 0x10000 & 0x30000 is 0x10000, so it is written,
    // while 0x20000 & 0x10000 is 0. The name is looked up for the whole key, so 0x30000 gives
    // NoName although both of its bits have names.
    const Case cases[] = {
        {0, 32, nullptr},
        {32, 32, "[socket]x"},
        {0x10000, 0x30000, "[NoName]x"},  // Net is active when either of its bits is
        {0x20000, 0x30000, "[NoName]x"},
        {0x20000, 0x10000, nullptr},
        {0x40000, 0x40000, "[sys]x"},
        {LogHelper::ALLLOG, 0x80000000u, "[NoName]x"},
        {LogHelper::ALLLOG, 1, "[dev1]x"},
        {0x7FFFFFFF, 0x80000000u, nullptr},
        {LogHelper::ALLLOG, 0, nullptr},  // a key with no bit is never active
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "mask 0x" << c.mask << " key 0x" << c.key);
        // A new capture for each row, so texts holds only what this row wrote.
        LogCapture capture;
        XDebug::SetMask(c.mask);
        XDebug::Log("x", c.key);
        std::vector<std::string> texts = capture.Texts();
        if (c.expected) {
            ASSERT_EQ(1u, texts.size());
            EXPECT_EQ(c.expected, texts[0]);
        } else {
            EXPECT_TRUE(texts.empty());
        }
    }
}

TEST_F(XDebugTest, LevelsFollowTheCall) {
    XDebug::SetMask(LogHelper::ALLLOG);
    XDebug::Log("i", LogHelper::DEV2);
    XDebug::LogWarning("w", LogHelper::DEV3);
    XDebug::LogError("e", LogHelper::DEV4);
    XDebug::LogErrorFormat(LogHelper::DEV5, "{0}-{1}", "e", 2);
    std::vector<LoggedLine> lines = m_Log.Lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("[dev2]i", lines[0].text);
    EXPECT_EQ(platform::LogLevel::Info, lines[0].level);
    EXPECT_EQ("[dev3]w", lines[1].text);
    EXPECT_EQ(platform::LogLevel::Warning, lines[1].level);
    EXPECT_EQ("[dev4]e", lines[2].text);
    EXPECT_EQ(platform::LogLevel::Error, lines[2].level);
    EXPECT_EQ("[dev5]e-2", lines[3].text);
    EXPECT_EQ(platform::LogLevel::Error, lines[3].level);
}

TEST_F(XDebugTest, FormatTakesArgumentsAfterTheChannelPrefix) {
    XDebug::SetMask(LogHelper::Socket);
    XDebug::LogFormat(LogHelper::Socket, "a{0}", 5);
    XDebug::LogFormat(LogHelper::Socket, "{1}{0}{1}", "x", 'y');
    XDebug::LogFormat(LogHelper::Socket, "{{literal}} {0}", true);
    // With no argument to put in, the placeholder stays in the text.
    XDebug::LogFormat(LogHelper::Socket, "no args {0}");
    EXPECT_EQ((std::vector<std::string>{"[socket]a5", "[socket]yxy", "[socket]{literal} True", "[socket]no args {0}"}),
              m_Log.Texts());
}

TEST_F(XDebugTest, BracesInAChannelNameAreNotPlaceholders) {
    // If the name were joined to the format before filling, the 7 would also land in the name and
    // give "[odd7]v=7".
    XDebug::AddKeyInfo(0x100, "odd{0}");
    XDebug::SetMask(0x100);
    XDebug::LogFormat(0x100, "v={0}", 7);
    EXPECT_EQ(std::vector<std::string>{"[odd{0}]v=7"}, m_Log.Texts());
}

TEST_F(XDebugTest, NamesRegisterAndReplace) {
    EXPECT_EQ("NoName", XDebug::Key2Name(0x1234));
    EXPECT_EQ("NoName", XDebug::Key2Name(LogHelper::Net));
    EXPECT_EQ("NoName", XDebug::Key2Name(0x80000000u));
    XDebug::AddKeyInfo(0x1234, "mine");
    EXPECT_EQ("mine", XDebug::Key2Name(0x1234));
    XDebug::AddKeyInfo(0x1234, "again");
    EXPECT_EQ("again", XDebug::Key2Name(0x1234));
}

TEST_F(XDebugTest, InitRegistersTheTable) {
    const std::pair<uint32_t, const char*> table[] = {
        {1, "dev1"}, {2, "dev2"}, {4, "dev3"}, {8, "dev4"}, {16, "dev5"}, {32, "socket"},
        {0x10000, "message"}, {0x20000, "c_hot"}, {0x40000, "sys"},
    };
    for (auto [key, name] : table) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name, XDebug::Key2Name(key));
    }
    // The loop above finds missing or wrong names; the count finds extra ones.
    EXPECT_EQ(9u, XDebug::keyDic.size());
    static_assert(LogHelper::Net == (LogHelper::Message | LogHelper::CLIENT_HOT));
}

namespace {
// Counts through a pointer, so the count stays right even if Log copies the probe.
struct Probe {
    int* count;
};
// It must live in Probe's own namespace, or the logging template would not find it by
// argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Probe& p) {
    ++*p.count;
    return out << "probe";
}
}  // namespace

TEST_F(XDebugTest, ContentIsTurnedIntoTextOnlyWhenActive) {
    int count = 0;
    XDebug::Log(Probe{&count}, LogHelper::DEV1);
    EXPECT_EQ(0, count);
    XDebug::SetMask(LogHelper::DEV1);
    XDebug::Log(Probe{&count}, LogHelper::DEV1);
    EXPECT_EQ(1, count);
    EXPECT_EQ(std::vector<std::string>{"[dev1]probe"}, m_Log.Texts());
}

TEST_F(XDebugTest, SafeReleaseWriteOutStopsAndForgetsTheWriter) {
    XDebug::SafeReleaseWriteOut();  // nothing set: nothing happens
    auto writer = TavoBasic::LogWriteOut::Create();
    XDebug::SetWriteOut(writer);
    EXPECT_EQ(writer, XDebug::WriteOut());
    // Ending the game has to release the writer and clear the slot, just as a direct call would.
    LogHelper::OnGameOver();
    EXPECT_EQ(nullptr, XDebug::WriteOut());
    // The local pointer keeps the writer alive after XDebug has let go of it, so its flag can
    // still be read.
    EXPECT_FALSE(writer->IsOpen.load());
    XDebug::SafeReleaseWriteOut();
}

TEST_F(XDebugTest, ParseMaskReadsCommandLineForms) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t mask;
    };
    // Names and numbers may be joined by a comma or a bar, and their bits are combined: socket is
    // 0x20 and sys 0x40000, giving 0x40020. Spaces around a name are dropped, so " socket , dev2 "
    // is 32 + 2 = 34. An empty piece, as after the comma in "socket,", fails the whole text, and
    // so does 4294967296, one more than 32 bits hold.
    const Case cases[] = {
        {"0", true, 0},
        {"32", true, 32},
        {"0x30000", true, 0x30000},
        {"0X10", true, 0x10},
        {"4294967295", true, 0xFFFFFFFFu},
        {"all", true, 0xFFFFFFFFu},
        {"none", true, 0},
        {"socket,sys", true, 0x40020},
        {"0x30000|dev1", true, 0x30001},
        {" socket , dev2 ", true, 34},
        {"", false, 0},
        {"abc", false, 0},
        {"4294967296", false, 0},
        {"0x", false, 0},
        {"12z", false, 0},
        {"socket,", false, 0},
        {"-1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t mask = 0xDEAD;
        EXPECT_EQ(c.ok, XDebug::ParseMask(c.text, mask));
        // A failed parse must leave the caller's mask as it was, so 0xDEAD has to survive.
        EXPECT_EQ(c.ok ? c.mask : 0xDEADu, mask);
    }
}

// Network threads log while the main thread changes the mask and registers a late channel; run under
// ThreadSanitizer this proves the shared state is guarded.
TEST_F(XDebugTest, LoggingFromThreadsWhileMaskAndNamesChange) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int t = 0; t < 3; ++t) {
        loggers.emplace_back([&] {
            for (int i = 0; i < 200 && !stop.load(); ++i) {
                XDebug::LogFormat(LogHelper::Net, "n{0}", i);
                (void)XDebug::Key2Name(0x200);
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        // Message is one of the two bits of Net, so the loggers' lines are switched on and off.
        // How many get through depends on timing, so only their text is checked.
        XDebug::SetMask(i % 2 ? LogHelper::Message : LogHelper::NOLOG);
        XDebug::AddKeyInfo(0x200, "late" + std::to_string(i));
    }
    stop = true;
    // Joined before the texts are read, so no logger is still writing.
    for (std::thread& logger : loggers) logger.join();
    for (const std::string& text : m_Log.Texts()) EXPECT_EQ(0u, text.find("[NoName]n")) << text;
    // The main loop ends at i = 49, and the last name registered wins.
    EXPECT_EQ("late49", XDebug::Key2Name(0x200));
}
