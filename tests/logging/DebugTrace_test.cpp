// The trace file: place and name, the line format, warnings left out, and the frame count rule.
#include "logging/DebugTrace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/files/Paths.h"

using TavoBasic::DebugTrace;
namespace fs = std::filesystem;

// Runs the shared DebugTrace object against a scratch data folder and reads back the text file it
// leaves. DebugTrace::Instance() gives each test the same object, so options, the open file and
// the frame count carry over from one test to the next. A test therefore sets its options first,
// then calls StartTrace, takes FilePath while the trace is open, logs, and calls CloseTrace before
// it reads the file. The last test checks FrameName alone and needs no fixture.
class DebugTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps two test runs on one machine out of each other's
        // folder.
        m_Root = fs::path(testing::TempDir()) / ("debugtrace_" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        // The data folder sits one level below m_Root, so the OutLog folder beside it also lands
        // inside m_Root and goes away with it.
        platform::Paths::SetDataDir((m_Root / "data").string());
        platform::Log::SetConsole(false);
    }
    void TearDown() override {
        // Closes the trace before its folder is deleted, also when a failed ASSERT left the test
        // early.
        DebugTrace::Instance().CloseTrace();
        // A written trace lowers showFrames, so the count is set again here; 0 becomes 1000.
        DebugTrace::Instance().SetLogOptions(true, 0, platform::LogLevel::Info, false);
        platform::Paths::SetDataDir("");
        fs::remove_all(m_Root);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path m_Root;
};

TEST_F(DebugTraceTest, ZeroFramesMeansAThousand) {
    DebugTrace& trace = DebugTrace::Instance();
    trace.SetLogOptions(true, 0, platform::LogLevel::Info, true);
    EXPECT_EQ(1000, trace.showFrames.load());
    EXPECT_TRUE(trace.isEditorCreate);
    trace.SetLogOptions(true, 7, platform::LogLevel::Info, false);
    EXPECT_EQ(7, trace.showFrames.load());
    EXPECT_FALSE(trace.isEditorCreate);
    EXPECT_EQ(&trace, &DebugTrace::Instance());
}

TEST_F(DebugTraceTest, WritesNonWarningMessagesBesideTheDataFolder) {
    DebugTrace& trace = DebugTrace::Instance();
    trace.SetLogOptions(true, 0, platform::LogLevel::Info, false);
    trace.StartTrace();
    std::string path = trace.FilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ((m_Root / "OutLog").string(), fs::path(path).parent_path().string());
    // regex_match must cover the whole name: fourteen digits without separators, then _log.txt.
    EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(), std::regex(R"(\d{14}_log\.txt)"))) << path;

    platform::Log::Info("hello");
    // Sent between two messages that are written, so its absence cannot come from a trace not yet
    // open or already closed.
    platform::Log::Warning("never in the file");
    platform::Log::Error("bad");
    trace.CloseTrace();
    platform::Log::Error("after close");

    std::string text = Read(path);
    EXPECT_EQ(std::string::npos, text.find("never in the file"));
    EXPECT_EQ(std::string::npos, text.find("after close"));
    // The line break and twelve spaces after the first frame mean the stack needs at least two
    // frames to match.
    std::regex first(R"(^time: \d\d:\d\d:\d\d   logType: Info    logString: hello \nstackTrace: at \[.*\.Line:\d+\]\n {12})");
    EXPECT_TRUE(std::regex_search(text, first)) << text;
    EXPECT_NE(std::string::npos, text.find("logType: Error    logString: bad \nstackTrace: at ["));
    EXPECT_NE(std::string::npos, text.find(" \r\n \n"));
    // The frame count fell to the depth of the first stack, and stays there.
    int32_t frames = trace.showFrames.load();
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 1000);
    std::size_t atCount = 0;
    for (std::size_t at = text.find("at ["); at != std::string::npos; at = text.find("at [", at + 1)) ++atCount;
    // Two messages reach the file, each with showFrames frames, so a depth of 12 would give 24
    // matches.
    EXPECT_EQ(static_cast<std::size_t>(frames) * 2, atCount);
}

TEST_F(DebugTraceTest, OnlyTheOutermostFramesAreWritten) {
    DebugTrace& trace = DebugTrace::Instance();
    trace.SetLogOptions(true, 2, platform::LogLevel::Info, false);
    trace.StartTrace();
    std::string path = trace.FilePath();
    platform::Log::Error("deep");
    trace.CloseTrace();
    std::string text = Read(path);
    std::size_t atCount = 0;
    for (std::size_t at = text.find("at ["); at != std::string::npos; at = text.find("at [", at + 1)) ++atCount;
    EXPECT_EQ(2u, atCount) << text;
    // The innermost frames (the log call and this test body) are not among the outermost two.
    EXPECT_EQ(std::string::npos, text.find("platform.Log.Write")) << text;
}

// Frames are looked up after capture: the code that logged is named, with the line of its call.
TEST_F(DebugTraceTest, FramesNameTheCodeThatLoggedWithItsLine) {
    DebugTrace& trace = DebugTrace::Instance();
    trace.SetLogOptions(true, 0, platform::LogLevel::Info, false);
    trace.StartTrace();
    std::string path = trace.FilePath();
    // Holds the number of the next line, so the Error call must stay directly below this one.
    const int line = __LINE__ + 1;
    platform::Log::Error("located");
    trace.CloseTrace();
    std::string text = Read(path);
    // The match keeps iterators into text, so text has to be a named string that outlives it.
    std::smatch found;
    ASSERT_TRUE(std::regex_search(
        text, found, std::regex(R"(at \[DebugTraceTest_FramesNameTheCodeThatLoggedWithItsLine_Test\.TestBody\.Line:(\d+)\])")))
        << text;
    // A return address may fall on the statement after the call.
    const int written = std::stoi(found[1].str());
    EXPECT_TRUE(written == line || written == line + 1) << written << " for " << line;
}

TEST_F(DebugTraceTest, DisabledLogCreatesNoFile) {
    DebugTrace& trace = DebugTrace::Instance();
    trace.SetLogOptions(false, 0, platform::LogLevel::Info, false);
    trace.StartTrace();
    EXPECT_TRUE(trace.FilePath().empty());
    // SetUp emptied m_Root, so an OutLog folder found here could only come from this test.
    EXPECT_FALSE(fs::exists(m_Root / "OutLog"));
}

TEST(DebugTraceFrameName, ClassAndMethodFromDemangledNames) {
    struct Case {
        const char* demangled;
        const char* expected;
    };
    // The return type and parameter list go and each :: outside them becomes a dot. The space in
    // "void ns::Run" ends the return type, but the one in <int, int> must not split the name, and
    // operator() keeps its own parentheses.
    const Case cases[] = {
        {"TavoBasic::DebugTrace::OnLog(std::string const&, platform::LogLevel)", "TavoBasic.DebugTrace.OnLog"},
        {"main", "main"},
        {"", "?"},
        {"void ns::Run<int>(int)", "ns.Run<int>"},
        {"ns::A::operator()() const", "ns.A.operator()"},
        {"std::map<int, int>::find(int const&)", "std.map<int, int>.find"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demangled);
        EXPECT_EQ(c.expected, DebugTrace::FrameName(c.demangled));
    }
}
