// The level report: its lines, and the watchdog that names where the road stalled.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PlayWorld.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/LevelReport.h"
#include "game/config/Gamelevel.h"
#include "game/config/LevelConfig.h"
#include "game/core/EventKey.h"

namespace {

// Checks the report's text against exact strings, then lets its watchdog run out in a running game
// world. The stall test writes a one-step level, starts a world on it, attaches the report and, in
// one case, the player, and steps until a failure appears. The limit is in game time, so the
// frames run decide when it is reached, not the wall clock.
TEST(LevelReportTest, NumbersKeepTheirDecimalsWithoutTrailingZeros) {
    // Values are rounded first and trimmed after: 0.99996 at four decimals becomes 1.0000, then
    // "1". Zeros before the point stay, as in "120", and -0.00001 gives "0" without a sign.
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {4.0, 2, "4"},          {9.06, 2, "9.06"},    {19.3600000001, 2, "19.36"}, {0.80859375, 4, "0.8086"},
        {1.0, 4, "1"},          {0.5, 4, "0.5"},      {-0.00001, 2, "0"},          {120.0, 0, "120"},
        {0.99996, 4, "1"},      {12.345, 1, "12.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(autoplay::LevelReport::Number(c.value, c.decimals), c.text);
    }
}

TEST(LevelReportTest, ALevelIsOneJsonLineAndOneProgressLine) {
    autoplay::LevelResult level;
    level.level = 4;
    level.steps = {{EGameLevelMode::Tattoo, 4.0, 0.80859375}, {EGameLevelMode::Injection, 9.06, 1.01},
                   {EGameLevelMode::ShaveArmpits, 3.99, 1.0}};
    level.seconds = 22.4;
    level.gold = 43;
    level.coupon = 0;
    EXPECT_EQ(autoplay::LevelReport::JsonLine(level),
              "{\"level\":4,\"steps\":[{\"mode\":\"Tattoo\",\"seconds\":4,\"cleared\":0.8086},"
              "{\"mode\":\"Injection\",\"seconds\":9.06,\"cleared\":1.01},{\"mode\":\"ShaveArmpits\",\"seconds\":3.99,"
              "\"cleared\":1}],\"seconds\":22.4,\"reward\":{\"Gold\":43,\"Coupon\":0}}");
    // The JSON calls all three shares "cleared"; the progress line calls the injection's a dose
    // and leaves shaving's out, although that step carries one too.
    EXPECT_EQ(autoplay::LevelReport::ProgressLine(level),
              "level 4 finished in 22.4 s: Tattoo 4 s (cleared 0.8086), Injection 9.06 s (dose 1.01), ShaveArmpits "
              "3.99 s; reward 43 Gold, 0 Coupon");
}

// The shipped level 0 with only its first step (a tattoo), that step's goal set to `percent`.
std::string TattooLevel(int percent) {
    std::ifstream in(playtest::ShippedContent() / "Config" / "Level" / "Level0.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Gamelevel level;
    std::string error;
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and do not compile
    // in a function that returns a string.
    EXPECT_TRUE(Gamelevel::FromJsonText(text.str(), level, &error)) << error;
    EXPECT_EQ(level.Config.front().GameMode(), EGameLevelMode::Tattoo);
    level.Config.resize(1);
    level.Config.front().tattooConfig.meetCondition = percent;
    return Gamelevel::ToJsonText(level);
}

TEST(LevelReportTest, APartOfTheRoadThatStallsIsNamedOnceItsTimeIsUp) {
    struct Case {
        const char* name;
        bool player;
        int percent;  // the tattoo's goal: 100 is never exceeded
        const char* failure;
    } cases[] = {
        {"nobody presses Start", false, 75, "level 0 (hall): no level was started from the hall within 120 s of game time"},
        {"a goal that cannot be met", true, 100, "level 0, step 0 (Tattoo): the step has not ended within 120 s of game time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, declared before the report and the player because both are
        // given its engine and must be destroyed first.
        playtest::PlayWorld w({.levels = {TattooLevel(c.percent)}});
        autoplay::LevelReport report(w.engine);
        std::unique_ptr<autoplay::AutoPlayer> player;
        if (c.player) player = std::make_unique<autoplay::AutoPlayer>(w.engine, autoplay::AutoPlayer::Options{1});
        double since = 0.0;
        if (c.player) {
            ASSERT_TRUE(w.RunUntil([&] { return !w.Posts(EventKey::EnterGameMode).empty(); }, 30.0));
            // The step's clock starts when the step is entered, the hall's at time 0. A step
            // entered at 8 s, say, fails near 128 s.
            since = w.Posts(EventKey::EnterGameMode).front().time;
        }
        ASSERT_TRUE(w.RunUntil([&] { return !report.failure().empty(); }, 150.0));
        EXPECT_EQ(report.failure(), c.failure);
        EXPECT_NEAR(w.engine.time() - since, autoplay::LevelReport::kPhaseLimit, 0.02);
        // A stalled level is not added to the results.
        EXPECT_TRUE(report.levels().empty());
    }
}

}  // namespace
