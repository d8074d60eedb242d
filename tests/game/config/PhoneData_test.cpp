// The settings record in the store and the haptics it gates.
#include <gtest/gtest.h>

#include "game/config/PhoneData.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/haptics/RecordingHaptics.h"
#include "platform/prefs/Prefs.h"
#include "tests/game/config/ConfigTestSupport.h"

using platform::HapticTypes;
using platform::Prefs;

// Members are built in declaration order and destroyed in reverse, so the engine exists before the
// haptics recorder and the phone object and outlasts both.
class PhoneDataTest : public ::testing::Test {
protected:
    void SetUp() override { ClearStore(); }
    platform::Engine engine;  // 100 frames per second below
    platform::RecordingHaptics::Scope haptics;
    PhoneData phone;
};

TEST_F(PhoneDataTest, FirstRunHasEverySettingOnAndWritesNothing) {
    const PhoneLocalData& data = phone.LocalData();
    EXPECT_TRUE(data.Shake);
    EXPECT_TRUE(data.Music);
    EXPECT_TRUE(data.ADS);
    // Checked after the three reads above, so it also shows that handing out defaults does not
    // create the stored record.
    EXPECT_FALSE(Prefs::HasKey("PhoneLocalDataKey"));
}

TEST_F(PhoneDataTest, SaveWritesCompactJsonInFieldOrder) {
    phone.LocalData().Music = false;
    phone.LocalData().Save();
    EXPECT_EQ(Prefs::GetString("PhoneLocalDataKey"), R"({"Shake":true,"Music":false,"ADS":true})");
    // A second object has no memory of the change, so the false it reports must have come through
    // the store.
    PhoneData again;
    EXPECT_FALSE(again.LocalData().Music);
    EXPECT_TRUE(again.LocalData().Shake);
}

TEST_F(PhoneDataTest, UnreadableStoredSettingsFallBackToDefaults) {
    // Valid JSON with a string where a bool belongs: the default is used and the stored text is
    // not overwritten.
    Prefs::SetString("PhoneLocalDataKey", "{\"Shake\":\"yes\"}");
    EXPECT_TRUE(phone.LocalData().Shake);
    EXPECT_EQ(Prefs::GetString("PhoneLocalDataKey"), "{\"Shake\":\"yes\"}") << "left as it is";
}

TEST_F(PhoneDataTest, ShakeOffSilencesEveryHapticAndFreezesTheThrottle) {
    phone.LocalData().Shake = false;
    // Fifty frames of 0.01 s make 0.5 s, long enough for both throttled calls to come due several
    // times if the setting did not hold them back.
    engine.SetTargetFrameRate(100);
    for (int i = 0; i < 50; ++i) {
        engine.Step();
        phone.OnceHaptic(HapticTypes::Success);
        phone.HapticUpdate(HapticTypes::LightImpact, 0.1f);
        phone.HapticUpdate(HapticTypes::LightImpact, 0.01f, 0.03f);
    }
    EXPECT_TRUE(haptics.recorder().Pulses().empty());
    EXPECT_EQ(phone.curHapticTime, 0.0f);
}

TEST_F(PhoneDataTest, OnceHapticPlaysAtOnce) {
    // No frame passes between the two calls, so a count of 2 shows that this path has no throttle.
    phone.OnceHaptic(HapticTypes::Success);
    phone.OnceHaptic(HapticTypes::Success);
    EXPECT_EQ(haptics.recorder().Count(HapticTypes::Success), 2u);
}

TEST_F(PhoneDataTest, ThrottledHapticPlaysAboutTenTimesASecond) {
    engine.SetTargetFrameRate(100);
    for (int i = 0; i < 100; ++i) {
        engine.Step();
        phone.HapticUpdate(HapticTypes::LightImpact, 0.1f);
    }
    const size_t plays = haptics.recorder().Count(HapticTypes::LightImpact);
    // 100 frames last 1 s, which at 0.1 s apart gives about ten plays; the margin of one covers
    // the first play and rounding in the summed frame times.
    EXPECT_GE(plays, 9u);
    EXPECT_LE(plays, 11u);
    // The field lies ahead of the clock after a run, so it holds a coming due time and not the
    // time of the last play.
    EXPECT_GT(phone.curHapticTime, engine.time());
}

TEST_F(PhoneDataTest, RandomIntervalStaysInItsRange) {
    // A fixed seed makes the drawn intervals the same on each run.
    platform::Random::InitState(7);
    engine.SetTargetFrameRate(100);
    for (int i = 0; i < 200; ++i) {
        engine.Step();
        phone.HapticUpdate(HapticTypes::LightImpact, 0.03f, 0.07f);
    }
    const auto& pulses = haptics.recorder().Pulses();
    ASSERT_GE(pulses.size(), 2u);
    for (size_t i = 1; i < pulses.size(); ++i) {
        const double gap = pulses[i].time - pulses[i - 1].time;
        // The small tolerance absorbs rounding when two clock times are subtracted.
        EXPECT_GE(gap, 0.03 - 1e-6);
        EXPECT_LE(gap, 0.07 + 0.01 + 1e-6);  // plus at most one frame
    }
}
