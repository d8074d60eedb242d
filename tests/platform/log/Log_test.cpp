// The platform log's hooks and the stack traces they receive: captured when a hook asks, from the
// code that logged outwards, shared by the hooks of one line, looked up on demand.
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Log;
using platform::LogLevel;
using platform::LogStack;
using platform::StackTrace;

// Runs log calls through hooks and checks what reaches them: the message, the level and the stack
// of the code that logged. A test adds its hooks through the fixture, which keeps their ids and
// removes them afterwards, because the log is shared by the whole process. A hook can take the
// trace as text or as a LogStack, from which it captures a StackTrace to keep and look up later.
// The last test captures stacks directly, without the log.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsole(false); }
    void TearDown() override {
        // The hooks refer to locals of the test body, which are gone by now, so none may stay
        // behind for a later log line.
        for (int id : m_Hooks) Log::RemoveHook(id);
    }
    // A template, so that the lambda reaches AddHook with its own type and its parameters choose
    // between the LogStack and the text form.
    template <class H>
    void Hook(H hook) {
        m_Hooks.push_back(Log::AddHook(std::move(hook)));
    }
    std::vector<int> m_Hooks;
};

// Must not be inlined: the tests look for this function as a frame of its own.
__attribute__((noinline)) void LogFromHere(const std::string& text) {
    Log::Error(text);
    asm volatile("");  // not a tail call: this frame stays on the stack
}

TEST_F(LogTest, AHookThatAsksGetsTheStackOfTheCodeThatLogged) {
    std::vector<StackTrace> kept;
    std::string text;
    Hook([&](const std::string&, const LogStack& trace, LogLevel) { kept.push_back(trace.Capture()); });
    Hook([&](const std::string&, const LogStack& trace, LogLevel) { kept.push_back(trace.Capture()); });
    Hook([&](const std::string& message, const std::string& trace, LogLevel level) {
        // Picks out the one line meant here, so any other logged line leaves the text alone.
        if (message == "traced" && level == LogLevel::Error) text = trace;
    });
    LogFromHere("traced");
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_FALSE(kept[0].empty());
    // rfind with position 0 can only match at the start, so this asks whether the name begins with
    // the function.
    EXPECT_EQ(kept[0].Frame(0).function.rfind("(anonymous namespace)::LogFromHere(", 0), 0u)
        << "the first frame is the code that logged, not the log or its hooks: " << kept[0].Text();
    EXPECT_NE(kept[0].Frame(0).file.find("Log_test.cpp"), std::string::npos);
    EXPECT_EQ(kept[0].size(), kept[1].size()) << "one capture for the line's hooks";
    // Equal addresses, not just equal names, show that both hooks got the same capture.
    for (size_t i = 0; i < kept[0].size(); ++i) EXPECT_EQ(kept[0].Address(i), kept[1].Address(i));
    EXPECT_EQ(text, kept[0].Text()) << "a text hook gets the same trace, looked up";
    EXPECT_EQ(text.rfind("(anonymous namespace)::LogFromHere(", 0), 0u) << text;
}

TEST_F(LogTest, AKeptTraceIsLookedUpOnAnotherThread) {
    StackTrace kept;
    // The copy outlives the log call; names and files are only asked for later, by Text on the
    // other thread.
    Hook([&](const std::string&, const LogStack& trace, LogLevel) { kept = trace.Capture(); });
    LogFromHere("kept");
    std::string looked;
    std::thread other([&] { looked = kept.Text(); });
    // Joined before looked is read, so the two threads never touch it at once.
    other.join();
    EXPECT_NE(looked.find("LogFromHere"), std::string::npos) << looked;
    EXPECT_NE(looked.find("Log_test.cpp:"), std::string::npos) << looked;
}

TEST_F(LogTest, FilterAndSwitchApplyToHooks) {
    std::vector<std::string> seen;
    Hook([&](const std::string& message, const LogStack&, LogLevel) { seen.push_back(message); });
    // The filter's own level still passes: Info is dropped, Warning arrives.
    Log::SetFilter(LogLevel::Warning);
    Log::Info("below");
    Log::Warning("warned");
    Log::SetFilter(LogLevel::Info);
    Log::SetEnabled(false);
    // An Error would pass any filter used here, so only the switch can stop it.
    Log::Error("off");
    Log::SetEnabled(true);
    EXPECT_EQ(seen, std::vector<std::string>{"warned"});
}

TEST(StackTrace, CaptureSkipsTheAskedFrames) {
    const StackTrace here = StackTrace::Capture();
    // Skips one frame, TestBody itself, so this trace starts at its caller and is one shorter than
    // the other.
    const StackTrace above = StackTrace::Capture(1);
    ASSERT_FALSE(here.empty());
    EXPECT_NE(here.Frame(0).function.find("StackTrace_CaptureSkipsTheAskedFrames_Test::TestBody"), std::string::npos)
        << here.Text();
    EXPECT_EQ(above.size() + 1, here.size());
    // A trace that was never captured gives empty text.
    EXPECT_EQ(StackTrace().Text(), "");
}

}  // namespace
