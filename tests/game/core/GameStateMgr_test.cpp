// The level flow on the simulated clock: start, steps, skips, game over, exit, and bad levels.
#include <gtest/gtest.h>

#include "FlowWorld.h"
#include "analytics/ICMgr.h"
#include "game/character/CameraControl.h"
#include "game/core/GameDefine.h"
#include "game/core/GameModeDataBase.h"
#include "game/core/InjectionModeData.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

using namespace flowtest;

namespace {

std::vector<std::string> SentKeys() {
    std::vector<std::string> keys;
    if (GameManager* manager = GameIo::GameManager())
        if (manager->iCMgr)
            for (const auto& sent : manager->iCMgr->Sent()) keys.push_back(sent.call.key);
    return keys;
}

size_t Successes(FlowWorld& w) { return w.haptics->recorder().Count(platform::HapticTypes::Success); }

// Game time from one post to another, in seconds (-1 when either is missing).
double Between(const std::optional<Posted>& from, const std::optional<Posted>& to) {
    return (from && to) ? to->time - from->time : -1.0;
}

}  // namespace

TEST(GameStateMgrTest, StartGamePlacesTheCustomerSendsTheStartEventAndOpensTheStrip) {
    FlowWorld w({.levels = {LevelFile({TattooStep()})}});
    ASSERT_TRUE(w.PanelOpen(GameDefine::UIHall));
    w.Flow().StartGame();

    platform::GameObject* customer = w.Customer();
    ASSERT_NE(customer, nullptr);
    const glm::vec3 at = customer->transform().position();
    EXPECT_NEAR(at.x, 1.6f, 1e-4f);
    EXPECT_NEAR(at.y, 0.0f, 1e-4f);
    EXPECT_NEAR(at.z, -4.2f, 1e-4f);
    EXPECT_EQ(&customer->transform().parent()->gameObject(), GameIo::SceneManager()->plane.Get());
    EXPECT_EQ(w.Flow().Player.Get(), customer->GetComponent<PlayerBehaviour>());
    EXPECT_EQ(SentKeys(), std::vector<std::string>{"event_start_level0"});
    EXPECT_TRUE(w.PanelOpen(GameDefine::UIGameProcess));
    EXPECT_EQ(w.Flow().UIGameProcess.Get(), w.UI().GetUIByPath(GameDefine::UIGameProcess));
    EXPECT_EQ(w.Flow().ConfigIndex, 0);
    EXPECT_EQ(w.Flow().CurModeCount, 0);
    EXPECT_EQ(w.events.Count(EventKey::EnterGameMode), 0);  // the first step waits for the sit-down
}

// Three steps from the sit-down to the hall: the panels, the events in their order, one second
// between a step's exit and the next entry, two seconds to the end panel, a success haptic per
// step, and the index advanced after the end analytics.
TEST(GameStateMgrTest, ALevelOfThreeStepsRunsToTheEndPanelAndBackToTheHall) {
    FlowWorld w({.levels = {LevelFile({TattooStep(), InjectionStep(), WrinkleStep()})}});
    w.StartAndSit();
    GameStateMgr& flow = w.Flow();
    EXPECT_EQ(flow.GameMode, EGameLevelMode::Tattoo);
    EXPECT_TRUE(w.PanelOpen(GameDefine::UIGame_Tattoo));
    EXPECT_EQ(flow.UIGameBase.Get(), w.UI().GetUIByPath(GameDefine::UIGame_Tattoo));
    ASSERT_EQ(flow.RecordData.size(), 1u);
    EXPECT_EQ(flow.GameModeData, flow.RecordData.back());

    struct Step {
        EGameLevelMode mode;
        const char* panel;
    };
    const Step steps[] = {{EGameLevelMode::Tattoo, GameDefine::UIGame_Tattoo},
                          {EGameLevelMode::Injection, GameDefine::UIGame_Injection},
                          {EGameLevelMode::Wrinkle, GameDefine::UIGame_Wrinkle}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::EnterGameMode) == i + 1; }, 200));
        EXPECT_EQ(flow.GameMode, steps[i].mode);
        EXPECT_EQ(flow.ConfigIndex, i);
        EXPECT_EQ(flow.CurModeCount, i + 1);
        EXPECT_TRUE(w.PanelOpen(steps[i].panel));
        if (i > 0) {
            EXPECT_NEAR(Between(w.events.Nth(EventKey::ExitGameMode, i - 1), w.events.Nth(EventKey::EnterGameMode, i)),
                        1.0, 0.011);
        }
        w.Seconds(1.0);  // the tool is in
        const double goal = w.Now();
        flow.TaskDone();
        ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::ExitGameMode) == i + 1; }, 200));
        // The brush modes leave 1 s after the goal; the injection mode leaves at once.
        const double closing = steps[i].mode == EGameLevelMode::Injection ? 0.0 : 1.0;
        EXPECT_NEAR(w.events.Nth(EventKey::ExitGameMode, i)->time - goal, closing, 0.021);
        EXPECT_FALSE(w.PanelOpen(steps[i].panel));
        EXPECT_EQ(Successes(w), static_cast<size_t>(i + 1));
    }
    EXPECT_EQ(flow.CurModeCount, 3);
    EXPECT_EQ(flow.ConfigIndex, 2);
    EXPECT_EQ(flow.RecordData.size(), 3u);

    ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::GameOver) == 1; }, 300));
    EXPECT_NEAR(Between(w.events.Nth(EventKey::ExitGameMode, 2), w.events.Nth(EventKey::GameOver)), 2.0, 0.011);
    EXPECT_EQ(CameraControl::Instance()->lastType, ESceneType::ExitGame);
    EXPECT_TRUE(w.PanelOpen(GameDefine::UIGameEnd));
    EXPECT_FALSE(w.PanelOpen(GameDefine::UIGameProcess));

    // Each step exit resets the face before it announces the exit; the game over resets it once
    // more, before "GameOver".
    std::vector<std::string> flowEvents;
    for (const std::string& name : w.events.Names())
        if (name == EventKey::EnterGameMode || name == EventKey::ExitGameMode || name == EventKey::GameOver ||
            name == EventKey::GameRoleResetFace)
            flowEvents.push_back(name);
    // The wrinkle mode resets the face itself when its goal is met.
    const std::vector<std::string> expected = {
        "EnterGameMode", "GameRoleResetFace", "ExitGameMode", "EnterGameMode", "GameRoleResetFace", "ExitGameMode",
        "EnterGameMode", "GameRoleResetFace", "GameRoleResetFace", "ExitGameMode", "GameRoleResetFace", "GameOver"};
    EXPECT_EQ(flowEvents, expected);

    EXPECT_EQ(platform::Prefs::GetInt("CurrentTaskIndex"), 0);
    flow.ExitGame();
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"event_start_level0", "event_End_level0"}));
    EXPECT_EQ(platform::Prefs::GetInt("CurrentTaskIndex"), 0);  // one level: the index wraps back to 0
    EXPECT_EQ(flow.GameMode, EGameLevelMode::None);
    EXPECT_EQ(flow.GameModeData, nullptr);
    EXPECT_TRUE(flow.RecordData.empty());
    EXPECT_TRUE(w.PanelOpen(GameDefine::UIHall));
    EXPECT_TRUE(w.PanelOpen(GameDefine::UIFade));
    EXPECT_FALSE(w.PanelOpen(GameDefine::UIGameEnd));
    w.engine.Step();
    EXPECT_EQ(w.Customer(), nullptr);
}

TEST(GameStateMgrTest, ExitGameSendsTheEndEventWithThePlayedIndexThenAdvancesIt) {
    struct Case {
        int32_t stored;
        int32_t after;
    };
    for (const Case c : {Case{0, 1}, Case{2, 0}}) {
        SCOPED_TRACE(c.stored);
        FlowWorld w({.levels = {LevelFile({InjectionStep()}), LevelFile({TattooStep()}), LevelFile({WrinkleStep()})},
                     .storedIndex = c.stored});
        w.StartAndSit();
        w.Flow().TaskDone();
        ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::GameOver) == 1; }, 400));
        EXPECT_EQ(platform::Prefs::GetInt("CurrentTaskIndex"), c.stored);
        w.Flow().ExitGame();
        const std::string index = std::to_string(c.stored);
        EXPECT_EQ(SentKeys(), (std::vector<std::string>{"event_start_level" + index, "event_End_level" + index}));
        EXPECT_EQ(platform::Prefs::GetInt("CurrentTaskIndex"), c.after);
        w.Frames(3);
        // The hall's start loads the level of the advanced index.
        ASSERT_NE(GameIo::GameManager()->Gamelevel, nullptr);
        EXPECT_EQ(GameIo::GameManager()->Gamelevel, Gamelevel::LevelDic().at(c.after));
    }
}

TEST(GameStateMgrTest, AOneStepLevelGoesToGameOverAtOnceAndOpensTheEndPanelTwoSecondsLater) {
    FlowWorld w({.levels = {LevelFile({InjectionStep()})}});
    w.StartAndSit();
    w.Seconds(0.5);
    w.Flow().TaskDone();
    const std::optional<Posted> exit = w.events.Nth(EventKey::ExitGameMode);
    ASSERT_TRUE(exit.has_value());
    w.Seconds(1.99);
    EXPECT_FALSE(w.PanelOpen(GameDefine::UIGameEnd));
    EXPECT_EQ(w.events.Count(EventKey::EnterGameMode), 1);  // no further step was looked for
    w.Seconds(0.02);
    EXPECT_TRUE(w.PanelOpen(GameDefine::UIGameEnd));
    EXPECT_NEAR(Between(exit, w.events.Nth(EventKey::GameOver)), 2.0, 0.011);
}

// With the game-active flag off an injection step is skipped: no panel, no events, no haptic, not
// counted, and the next step comes on the next frame (or the game over when it was the last).
TEST(GameStateMgrTest, InjectionStepsAreSkippedWhileTheGameIsNotActive) {
    struct Case {
        const char* name;
        std::vector<LevelConfig> steps;
        int entered;  // steps entered in all
    };
    const Case cases[] = {
        {"middle", {TattooStep(), InjectionStep(), WrinkleStep()}, 2},
        {"end", {TattooStep(), InjectionStep()}, 1},
        {"start", {InjectionStep(), TattooStep()}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld w({.levels = {LevelFile(c.steps)}, .gameActive = false});
        w.StartAndSit();
        for (int entered = 0; entered < c.entered; ++entered) {
            ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::EnterGameMode) == entered + 1; }, 200));
            EXPECT_NE(w.Flow().GameMode, EGameLevelMode::Injection);
            EXPECT_EQ(w.Flow().CurModeCount, entered + 1);
            w.Seconds(0.6);
            w.Flow().TaskDone();
            ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::ExitGameMode) == entered + 1; }, 200));
            const double exitTime = w.Now();
            const size_t index = static_cast<size_t>(w.Flow().ConfigIndex);
            if (index + 1 < c.steps.size() && c.steps[index + 1].GameMode() == EGameLevelMode::Injection) {
                // The skipped step is looked at 1 s after the exit, and the one after it entered on
                // the next frame; or, at the end of the level, the game over begins there.
                w.Seconds(1.0);
                EXPECT_EQ(w.events.Count(EventKey::EnterGameMode), entered + 1);
                w.Frames(1);
                if (index + 2 < c.steps.size()) {
                    EXPECT_EQ(w.events.Count(EventKey::EnterGameMode), entered + 2);
                    EXPECT_NEAR(w.Now() - exitTime, 1.01, 0.011);
                }
            }
        }
        ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::GameOver) == 1; }, 500));
        EXPECT_EQ(w.Flow().CurModeCount, c.entered);
        EXPECT_EQ(w.events.Count(EventKey::EnterGameMode), c.entered);
        EXPECT_EQ(w.events.Count(EventKey::ExitGameMode), c.entered);
        EXPECT_EQ(Successes(w), static_cast<size_t>(c.entered));
        EXPECT_EQ(w.events.Count(EventKey::StartTake) + w.events.Count(EventKey::InjectionStateUpdate), 0);
        for (const auto& mode : w.Flow().RecordData)
            EXPECT_EQ(dynamic_cast<InjectionModeData*>(mode.get()), nullptr);
    }
}

// A level that cannot be played (no steps, or a step the loader cannot read) is reported and not
// started; the hall, which its "Start" button closes, comes back on the next frame.
TEST(GameStateMgrTest, ALevelThatCannotBePlayedIsReportedAndTheHallStaysUsable) {
    struct Case {
        const char* name;
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {"no steps", LevelFile({}), "Level 0 has no steps"},
        {"unknown procedure",
         R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":"洗头"}]})",
         "Level 0 is not loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld w({.levels = {c.file}});
        TavoBasic::UI::UIBase* hall = w.UI().GetUIByPath(GameDefine::UIHall);
        ASSERT_NE(hall, nullptr);
        w.Flow().StartGame();
        hall->Close();  // as the "Start" button does right after
        EXPECT_NE(Util::LastDialogMessage().find(c.message), std::string::npos) << Util::LastDialogMessage();
        EXPECT_EQ(w.Customer(), nullptr);
        EXPECT_FALSE(w.PanelOpen(GameDefine::UIGameProcess));
        EXPECT_TRUE(SentKeys().empty());
        w.Frames(2);
        EXPECT_TRUE(w.PanelOpen(GameDefine::UIHall));
        // Entering a step of such a level (a stray sit-down signal) changes nothing.
        w.Flow().EnterMode();
        EXPECT_EQ(w.Flow().GameModeData, nullptr);
        EXPECT_EQ(w.events.Count(EventKey::EnterGameMode), 0);
    }
}

// A camera shot missing from the content is reported (the camera names the shot, the flow the
// level and step as well) and the level goes on to the end panel and the hall.
TEST(GameStateMgrTest, AMissingCameraShotIsReportedAndTheLevelGoesOn) {
    FlowWorld w({.levels = {LevelFile({TattooStep(EPartType::RightHand, 100)})},
                 .coverageCheck = true,
                 .missingShots = {"Tattoo_RightHand", "ExitGame"}});
    auto logged = std::make_shared<std::vector<std::string>>();  // the hook may outlive this scope
    const int hook = platform::Log::AddHook(
        [logged](const std::string& message, const platform::LogStack&, platform::LogLevel) { logged->push_back(message); });
    w.StartAndSit();
    w.Seconds(1.0);
    w.Flow().TaskDone();
    ASSERT_TRUE(w.FramesUntil([&] { return w.PanelOpen(GameDefine::UIGameEnd); }, 400));
    w.Flow().ExitGame();
    platform::Log::RemoveHook(hook);
    const std::vector<std::string> dialogs = *logged;
    EXPECT_TRUE(w.PanelOpen(GameDefine::UIHall));
    for (const char* expected : {"找不到此镜头配置：Tattoo_RightHand",
                                 "Level 0, step 0 (Tattoo): no camera shot \"Tattoo_RightHand\" (Config/Camera)",
                                 "找不到此镜头配置：ExitGame", "Level 0, step 0 (Tattoo): no camera shot \"ExitGame\""}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(std::any_of(dialogs.begin(), dialogs.end(),
                                [&](const std::string& d) { return d.find(expected) != std::string::npos; }));
    }
}
