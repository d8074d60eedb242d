// CDMgr: cooldowns on real time, ending once, clearing, restarting, unknown keys.
#include "framework/common/CDMgr.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace {

using TavoBasic::Common::CD;
using TavoBasic::Common::CDMgr;

// Four frames a second: every frame is exactly 0.25 s of real time.
class CDMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetTargetFrameRate(4);
        mgr = CDMgr::Instance();
        mgr->OnCDOver.Add([this](const std::string& key) { ended.push_back(key); });
    }

    platform::Engine engine;
    CDMgr* mgr = nullptr;
    std::vector<std::string> ended;
};

TEST_F(CDMgrTest, LeftTimeAndPercentFollowRealTime) {
    CDMgr::SetCD("a", 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(CDMgr::LeftTime("a"), 2.0f);
    EXPECT_FLOAT_EQ(CDMgr::Percent("a"), 1.0f);
    // Two frames take 0.5 s off the 2 s, so 1.5 s are left and the share is 1.5 / 2 = 0.75.
    engine.RunFrames(2);
    EXPECT_FLOAT_EQ(CDMgr::LeftTime("a"), 1.5f);
    EXPECT_FLOAT_EQ(CDMgr::Percent("a"), 0.75f);
    EXPECT_TRUE(CDMgr::HaveCD("a"));
    EXPECT_FLOAT_EQ(mgr->_LeftTime("a"), 1.5f);
    EXPECT_FLOAT_EQ(mgr->_Percent("a"), 0.75f);
}

TEST_F(CDMgrTest, EndsOnceInTheFirstFrameAtTheEndAndIsThenGone) {
    CDMgr::SetCD("a", 2.0f);
    int own = 0;
    // The capture copies the entry's present callback before the assignment replaces it, so
    // previous() runs what SetCD left there and not this lambda itself.
    mgr->cdDic["a"].OnCDOver = [&, previous = mgr->cdDic["a"].OnCDOver] {
        ++own;
        previous();
    };
    engine.RunFrames(7);  // 1.75 s
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(mgr->cdDic.count("a"), 1u);
    engine.Step();  // 2 s
    EXPECT_EQ(ended, std::vector<std::string>{"a"});
    EXPECT_EQ(own, 1);
    EXPECT_EQ(mgr->cdDic.count("a"), 0u);
    EXPECT_FALSE(CDMgr::HaveCD("a"));
    // Another 2 s, as long as the cooldown itself, would bring out a second end if the key were
    // still counted.
    engine.RunFrames(8);
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(CDMgrTest, ZeroLengthClearsAtOnceAndCountsAsAnEnd) {
    CDMgr::SetCD("a", 2.0f);
    engine.Step();
    CDMgr::SetCD("a", 0.0f);
    EXPECT_EQ(ended, std::vector<std::string>{"a"});
    EXPECT_FALSE(CDMgr::HaveCD("a"));
    EXPECT_EQ(mgr->cdDic.count("a"), 0u);
    // Ten frames are 2.5 s, well past the moment the cleared 2 s cooldown would have ended.
    engine.RunFrames(10);
    EXPECT_EQ(ended.size(), 1u);
    // Clearing a key that does not run announces nothing.
    CDMgr::SetCD("b", 0.0f);
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(CDMgrTest, UnknownKeys) {
    EXPECT_FALSE(CDMgr::HaveCD("nope"));
    EXPECT_EQ(CDMgr::LeftTime("nope"), 0.0f);
    EXPECT_EQ(CDMgr::Percent("nope"), 0.0f);
}

TEST_F(CDMgrTest, RestartGivesAFreshLengthAndKeepsTheCallback) {
    CDMgr::SetCD("a", 2.0f);
    int own = 0;
    mgr->cdDic["a"].OnCDOver = [&, previous = mgr->cdDic["a"].OnCDOver] {
        ++own;
        previous();
    };
    engine.RunFrames(4);  // 1 s left
    // The new length replaces the remaining 1 s and is not added to it, while the callback wrapped
    // above has to survive, which own == 1 shows at the end.
    CDMgr::SetCD("a", 5.0f);
    EXPECT_FLOAT_EQ(CDMgr::LeftTime("a"), 5.0f);
    engine.RunFrames(19);  // 4.75 s after the restart
    EXPECT_TRUE(ended.empty());
    engine.Step();
    EXPECT_EQ(ended, std::vector<std::string>{"a"});
    EXPECT_EQ(own, 1);
}

TEST_F(CDMgrTest, PausedGameTimeDoesNotHoldACooldown) {
    CDMgr::SetCD("a", 1.0f);
    platform::Time::SetTimeScale(0.0f);
    engine.RunFrames(4);
    EXPECT_EQ(ended, std::vector<std::string>{"a"});
    // The time scale is static, so it is put back for the tests that follow.
    platform::Time::SetTimeScale(1.0f);
}

TEST_F(CDMgrTest, PercentBelowZeroAfterTheEndUntilRemovedAndZeroForZeroLength) {
    CD cd;
    // This CD is not held by the manager, so nothing removes it at its end: after 6 frames, 1.5 s,
    // it has 1 - 1.5 = -0.5 s left.
    cd.SetDate(1.0f, 0.0f);
    engine.RunFrames(6);
    EXPECT_FLOAT_EQ(cd.LeftTime(), -0.5f);
    EXPECT_FLOAT_EQ(cd.Percent(), -0.5f);
    // A default CD has no length to divide by, and the share must still come out as 0.
    CD zero;
    EXPECT_EQ(zero.Percent(), 0.0f);
}

TEST_F(CDMgrTest, CooldownRestartedFromItsOwnEndLivesOn) {
    CDMgr::SetCD("a", 1.0f);
    // Restarts the key from inside its own end notification. The removal of the ended entry must
    // not take the new cooldown with it, so a second end follows four frames later.
    mgr->OnCDOver.Add([](const std::string& key) {
        if (key == "a") CDMgr::SetCD("a", 1.0f);
    });
    engine.RunFrames(4);
    EXPECT_EQ(ended, std::vector<std::string>{"a"});
    EXPECT_TRUE(CDMgr::HaveCD("a"));
    engine.RunFrames(4);
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(CDMgrTest, SeveralKeysEndIndependently) {
    CDMgr::SetCD("slow", 1.0f);
    CDMgr::SetCD("fast", 0.5f);
    engine.RunFrames(2);
    EXPECT_EQ(ended, std::vector<std::string>{"fast"});
    EXPECT_TRUE(CDMgr::HaveCD("slow"));
    engine.RunFrames(2);
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(ended, (std::vector<std::string>{"fast", "slow"}));
}

}  // namespace
