// The built-in player plays every shipped level through the pointer alone, and the road of each
// level, read back from what the game posted, sent and played, is the road the game promises.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PlayWorld.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/LevelReport.h"
#include "game/config/AccountData.h"
#include "game/config/Gamelevel.h"
#include "game/config/LevelConfig.h"
#include "game/config/UserData.h"
#include "game/core/EventKey.h"
#include "game/core/GameStateMgr.h"
#include "game/core/InjectionModeData.h"
#include "platform/prefs/Prefs.h"

namespace {

using playtest::PlayWorld;
using playtest::Posted;

// Half a frame at the game's 100 frames a second: waits land on whole frames.
constexpr double kFrame = 0.006;

// The posts between two frames (both included).
std::vector<Posted> Between(const std::vector<Posted>& posts, int64_t from, int64_t to) {
    std::vector<Posted> out;
    for (const Posted& p : posts)
        if (p.frame >= from && p.frame <= to) out.push_back(p);
    return out;
}

TEST(AutoPlayerTest, PlaysEveryShippedLevelAlongTheRoadOfALevel) {
    PlayWorld w({.storedIndex = 0, .seed = 11});
    const int32_t count = Gamelevel::LevelCount();
    ASSERT_GE(count, 1);
    autoplay::LevelReport report(w.engine);
    autoplay::AutoPlayer player(w.engine, {.levels = count});

    // What the store holds as each level is finished and the hall is back.
    struct Stored {
        int32_t index, games, gold, coupon;
    };
    std::vector<Stored> stored;
    report.onLevel = [&](const autoplay::LevelResult&) {
        stored.push_back({platform::Prefs::GetInt("CurrentTaskIndex"), platform::Prefs::GetInt("AllGameCount"),
                          platform::Prefs::GetInt("DefineAccount_AccountData_Gold"),
                          platform::Prefs::GetInt("DefineAccount_AccountData_Coupon")});
    };
    ASSERT_TRUE(w.RunUntil([&] { return report.levels().size() == static_cast<size_t>(count) || !report.failure().empty(); },
                           count * 150.0))
        << player.Doing();
    ASSERT_EQ(report.failure(), "") << player.Doing();

    const std::vector<Posted> all = w.posts;
    const std::vector<std::string> keys = w.AnalyticsKeys();
    ASSERT_EQ(keys.size(), 2u * count);
    int32_t gold = 0, coupon = 0;
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        const autoplay::LevelResult& level = report.levels()[static_cast<size_t>(i)];
        const Gamelevel& config = *Gamelevel::LevelDic().at(i);
        EXPECT_EQ(level.level, i);
        EXPECT_EQ(keys[2 * i], "event_start_level" + std::to_string(i));
        EXPECT_EQ(keys[2 * i + 1], "event_End_level" + std::to_string(i));

        // The steps, in the level's order, each ended with the share its goal asks for.
        ASSERT_EQ(level.steps.size(), config.Config.size());
        for (size_t s = 0; s < config.Config.size(); ++s) {
            const LevelConfig& step = config.Config[s];
            const autoplay::StepResult& result = level.steps[s];
            SCOPED_TRACE("step " + std::to_string(s));
            EXPECT_EQ(result.mode, step.GameMode());
            EXPECT_GT(result.seconds, 0.0);
            EXPECT_LT(result.seconds, autoplay::LevelReport::kPhaseLimit);
            switch (step.GameMode()) {
                case EGameLevelMode::Tattoo:
                case EGameLevelMode::Wrinkle:
                case EGameLevelMode::EyeBag:
                    EXPECT_GT(result.cleared, step.GetMeetConditionCount(step.GameMode()) / 100.0);
                    break;
                case EGameLevelMode::Injection:
                    // Let go as the gauge reaches the mark: the expected dose, at most a frame over.
                    EXPECT_GE(result.cleared, step.injectionConfig.expectDose - 1e-3);
                    EXPECT_LE(result.cleared, step.injectionConfig.expectDose + InjectionConfig::allDose / 3.0 * 0.011);
                    break;
                case EGameLevelMode::ShaveArmpits: EXPECT_EQ(result.cleared, 1.0); break;
                case EGameLevelMode::None: ADD_FAILURE(); break;
            }
        }

        // The level's posts, from its entry to its "GameOver": each step entered and left in turn
        // (the face reset just before each exit), 1 s between a step's exit and the next entry,
        // "GameOver" 2 s after the last exit, a success pulse with every exit.
        std::vector<Posted> enters, exits, overs;
        const int64_t from = w.Posts(EventKey::CreateHall)[static_cast<size_t>(i)].frame;
        const int64_t to = w.Posts(EventKey::CreateHall)[static_cast<size_t>(i) + 1].frame;
        std::vector<std::string> road;
        for (const Posted& p : Between(all, from, to)) {
            if (p.name == EventKey::EnterGameMode) enters.push_back(p);
            if (p.name == EventKey::ExitGameMode) exits.push_back(p);
            if (p.name == EventKey::GameOver) overs.push_back(p);
            if (p.name == EventKey::EnterGameMode || p.name == EventKey::ExitGameMode || p.name == EventKey::GameOver)
                road.push_back(p.name);
        }
        std::vector<std::string> expected;
        for (size_t s = 0; s < config.Config.size(); ++s) {
            expected.push_back(EventKey::EnterGameMode);
            expected.push_back(EventKey::ExitGameMode);
        }
        expected.push_back(EventKey::GameOver);
        EXPECT_EQ(road, expected);
        ASSERT_EQ(exits.size(), config.Config.size());
        ASSERT_EQ(overs.size(), 1u);
        for (size_t s = 0; s < exits.size(); ++s) {
            const std::vector<Posted> sameFrame = Between(all, exits[s].frame, exits[s].frame);
            bool resetBefore = false;
            for (const Posted& p : sameFrame) {
                if (p.name == EventKey::ExitGameMode) break;
                resetBefore = resetBefore || p.name == EventKey::GameRoleResetFace;
            }
            EXPECT_TRUE(resetBefore) << "step " << s;
            if (s + 1 < exits.size()) {
                EXPECT_NEAR(enters[s + 1].time - exits[s].time, 1.0, kFrame) << "step " << s;
            }
            int successes = 0;
            for (const platform::HapticPulse& pulse : w.haptics.recorder().Pulses())
                successes += pulse.frame == exits[s].frame && pulse.kind == platform::HapticTypes::Success;
            EXPECT_EQ(successes, 1) << "step " << s;
        }
        EXPECT_NEAR(overs[0].time - exits.back().time, 2.0, kFrame);

        // The reward as granted, within its draws' bounds, stored with the account; the stored
        // level index advanced (wrapping after the last level) and one more game counted.
        EXPECT_GE(level.gold, 0);
        EXPECT_LT(level.gold, 50);
        EXPECT_GE(level.coupon, 0);
        EXPECT_LT(level.coupon, 10);
        gold += level.gold;
        coupon += level.coupon;
        ASSERT_EQ(stored.size(), static_cast<size_t>(count));
        EXPECT_EQ(stored[static_cast<size_t>(i)].index, (i + 1) % count);
        EXPECT_EQ(stored[static_cast<size_t>(i)].games, i + 2);  // the first hall counted one
        EXPECT_EQ(stored[static_cast<size_t>(i)].gold, gold);
        EXPECT_EQ(stored[static_cast<size_t>(i)].coupon, coupon);
        EXPECT_GT(level.seconds, 0.0);
    }
}

}  // namespace
