// The haptics player: kind values and names, the trace line, back-end and observer.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHaptics.h"

using platform::HapticTypes;

// Checks the haptic kinds' fixed numbers and names, and follows a pulse from Play, which stamps it
// with frame and time, to the back-end and the observer. Both receivers are shared by the whole
// process, so a test that replaces one puts it back before it ends. The trace line is checked on
// an observed pulse and on one built by hand.
TEST(Haptics, KindsKeepTheirValuesAndNames) {
    struct Case {
        HapticTypes kind;
        int value;
        const char* name;
    } cases[] = {{HapticTypes::Selection, 0, "Selection"},       {HapticTypes::Success, 1, "Success"},
                 {HapticTypes::Warning, 2, "Warning"},           {HapticTypes::Failure, 3, "Failure"},
                 {HapticTypes::LightImpact, 4, "LightImpact"},   {HapticTypes::MediumImpact, 5, "MediumImpact"},
                 {HapticTypes::HeavyImpact, 6, "HeavyImpact"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.kind), c.value);
        EXPECT_STREQ(platform::HapticKindName(c.kind), c.name);
        // The parser returns an optional, so an unknown name would fail here as well as a wrong
        // kind.
        EXPECT_EQ(platform::ParseHapticKind(c.name), c.kind);
    }
    // 7 is one past the last kind, HeavyImpact.
    EXPECT_STREQ(platform::HapticKindName(static_cast<HapticTypes>(7)), "Unknown");
    // Names are matched by case.
    EXPECT_FALSE(platform::ParseHapticKind("selection").has_value());
}

TEST(Haptics, PulsesReachTheBackEndStampedWithFrameAndTime) {
    platform::Engine engine;
    engine.SetTargetFrameRate(100);
    platform::RecordingHaptics::Scope scope;
    // Moves frame and time off zero, so that a pulse left unstamped would show.
    engine.RunFrames(10);
    platform::Haptics::Play(HapticTypes::MediumImpact);
    platform::Haptics::Play(HapticTypes::Success);
    const auto& pulses = scope.recorder().Pulses();
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_EQ(pulses[0].kind, HapticTypes::MediumImpact);
    EXPECT_EQ(pulses[0].frame, engine.frameCount());
    EXPECT_DOUBLE_EQ(pulses[0].time, engine.time());
    EXPECT_EQ(scope.recorder().Count(HapticTypes::Success), 1u);
}

TEST(Haptics, ScopeRestoresThePreviousBackEnd) {
    // Held here too, so its pulses can still be read after the inner scope has come and gone.
    auto outer = std::make_shared<platform::RecordingHaptics>();
    auto previous = platform::Haptics::SetBackend(outer);
    {
        platform::RecordingHaptics::Scope inner;
        platform::Haptics::Play(HapticTypes::Warning);
        EXPECT_EQ(inner.recorder().Pulses().size(), 1u);
    }
    platform::Haptics::Play(HapticTypes::Failure);
    // Exactly one: the Warning went to the inner recorder alone, and the Failure arrived here once
    // that scope had ended.
    ASSERT_EQ(outer->Pulses().size(), 1u);
    EXPECT_EQ(outer->Pulses()[0].kind, HapticTypes::Failure);
    platform::Haptics::SetBackend(previous);
}

TEST(Haptics, ObserverSeesPulsesWithoutABackEnd) {
    // Playing with no back-end is allowed; the observer is still told.
    auto previous = platform::Haptics::SetBackend(nullptr);
    std::vector<std::string> lines;
    platform::Haptics::SetObserver([&](const platform::HapticPulse& p) { lines.push_back(platform::HapticTraceLine(p)); });
    platform::Haptics::Play(HapticTypes::LightImpact);
    // The observer holds a reference to the local lines, so it must be gone before the test
    // returns.
    platform::Haptics::SetObserver(nullptr);
    platform::Haptics::SetBackend(previous);
    ASSERT_EQ(lines.size(), 1u);
    // No engine is created in this test, so the pulse carries frame 0 and time 0.
    EXPECT_EQ(lines[0], R"({"frame":0,"time":0,"haptic":"LightImpact"})");
}

TEST(Haptics, TraceLineShape) {
    platform::HapticPulse pulse{42, 1.25, HapticTypes::HeavyImpact};
    EXPECT_EQ(platform::HapticTraceLine(pulse), R"({"frame":42,"time":1.25,"haptic":"HeavyImpact"})");
}
