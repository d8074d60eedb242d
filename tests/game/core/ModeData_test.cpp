// The procedure modes: the factory, the three brush modes' table, the injection mode's states and
// dose arithmetic, and the shaving mode's shaver, hair and cloth mask.
#include <gtest/gtest.h>

#include <cmath>

#include "FlowWorld.h"
#include "game/core/EyeBagModeData.h"
#include "game/core/GameDefine.h"
#include "game/core/GameModeDataBase.h"
#include "game/core/InjectionModeData.h"
#include "game/core/ShaveArmpitsData.h"
#include "game/core/TattooModeData.h"
#include "game/core/WrinkleModelData.h"
#include "game/tools/ProjectorModelCanvas.h"
#include "game/tools/VavuraDareriModelCanvas.h"
#include "platform/core/Transform.h"
#include "game/character/CameraControl.h"
#include "game/character/IKData.h"

using namespace flowtest;

namespace {

platform::GameObject* FindRoot(platform::Engine& engine, const char* name) {
    for (platform::GameObject* object : engine.RootObjects())
        if (object->name() == name && !object->IsDestroying()) return object;
    return nullptr;
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool EverUpdate(FlowWorld& w) {
    UpdateMesh* mesh = w.Materials()->upMesh.Get();
    return mesh && mesh->isEverUpdate;
}

}  // namespace

TEST(GameModeDataBaseTest, CreateDataMakesTheModeOfEachProcedure) {
    FlowWorld w({.levels = {LevelFile({TattooStep()})}});
    EXPECT_NE(std::dynamic_pointer_cast<InjectionModeData>(GameModeDataBase::CreateData(EGameLevelMode::Injection)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TattooModeData>(GameModeDataBase::CreateData(EGameLevelMode::Tattoo)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<WrinkleModelData>(GameModeDataBase::CreateData(EGameLevelMode::Wrinkle)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<EyeBagModeData>(GameModeDataBase::CreateData(EGameLevelMode::EyeBag)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ShaveArmpitsData>(GameModeDataBase::CreateData(EGameLevelMode::ShaveArmpits)),
              nullptr);
    EXPECT_EQ(GameModeDataBase::CreateData(EGameLevelMode::None), nullptr);
    EXPECT_EQ(GameModeDataBase().UIGamePath(), "");
}

// The three brush modes as their table gives them: panel, tool and rest position, the hint, the
// canvas added or replacing, the collider refresh, the extras when the goal is met, and 1 s to
// the exit.
TEST(GameModeDataBaseTest, BrushModesBringInTheirToolAndLeaveOneSecondAfterTheGoal) {
    struct Case {
        const char* name;
        LevelConfig step;
        EPartType part;
        const char* panel;
        glm::vec3 rest;
        bool hint;
        bool replacesCanvas;
        bool resetsFaceOnGoal;
        // The collider's continuous refresh at entry and once the tool is in; whether the tool's
        // arrival sets it (so the test sets the other value before, to see it change).
        bool everUpdateAtEntry, everUpdateOnceLoaded, switchesAtLoad;
    };
    const Case cases[] = {
        {"tattoo", TattooStep(), EPartType::RightHand, GameDefine::UIGame_Tattoo, {-0.22f, 1.37f, -3.148f}, true, true,
         false, false, false, true},
        {"wrinkle", WrinkleStep(), EPartType::Face, GameDefine::UIGame_Wrinkle, {0.077f, 1.626f, -2.902f}, false, true,
         true, true, true, false},
        {"eye bag", EyeBagStep(), EPartType::Face, GameDefine::UIGame_EyeBag, {0.077f, 1.626f, -2.902f}, true, false,
         true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld w({.levels = {LevelFile({c.step, TattooStep()})}});
        w.Flow().StartGame();
        w.engine.Step();
        platform::GameObject* customer = w.Customer();
        ASSERT_NE(customer, nullptr);
        auto* leftover = customer->AddComponent<VavuraDareriModelCanvas>();
        const auto material = w.PartMaterial(c.part);
        ASSERT_NE(material, nullptr);
        w.Flow().EnterMode();
        const double entered = w.Now();
        EXPECT_TRUE(w.PanelOpen(c.panel));
        EXPECT_EQ(w.Materials()->CurUseEPartType, c.part);
        EXPECT_EQ(material->GetFloat("Hint"), c.hint ? 1.0f : 0.0f);

        // The canvas: Util::Add replaces any other, the eye-bag mode adds one beside it.
        size_t canvases = 0;
        for (auto* canvas : customer->GetComponents<VavuraDareriModelCanvas>()) canvases += !canvas->IsDestroying();
        EXPECT_EQ(canvases, c.replacesCanvas ? 1u : 2u);
        EXPECT_EQ(leftover->IsDestroying(), c.replacesCanvas);
        ASSERT_NE(w.Materials()->upMesh.Get(), nullptr);
        EXPECT_EQ(EverUpdate(w), c.everUpdateAtEntry);
        if (c.switchesAtLoad) w.Materials()->upMesh->isEverUpdate = !c.everUpdateOnceLoaded;

        // The tool: shown 0.5 s after the entry, 0.5 to the right of its rest position.
        platform::GameObject* tool = nullptr;
        ASSERT_TRUE(w.FramesUntil([&] { return (tool = FindRoot(w.engine, "Brush")) != nullptr; }, 100));
        EXPECT_NEAR(w.Now() - entered, 0.5, 0.021);
        ExpectNear(tool->transform().position(), c.rest + glm::vec3(0.5f, 0.0f, 0.0f), 0.02f);
        EXPECT_EQ(EverUpdate(w), c.everUpdateOnceLoaded);
        if (c.part == EPartType::RightHand) {
            // The laser's arrival refreshes the collider for 2 s instead.
            EXPECT_TRUE(w.Materials()->upMesh->isDurationUpdate);
            EXPECT_NEAR(w.Materials()->upMesh->durationUpdateTime - w.Now(), 2.0f, 0.021f);
        }
        w.Seconds(0.5);
        ExpectNear(tool->transform().position(), c.rest);

        // The goal: the tool is told to leave at once, the face reset and the exit 1 s later.
        const int resets = w.events.Count(EventKey::GameRoleResetFace);
        const double goal = w.Now();
        w.Flow().TaskDone();
        EXPECT_EQ(FixtureBrush::exits, 1);
        EXPECT_EQ(w.events.Count(EventKey::GameRoleResetFace) - resets, c.resetsFaceOnGoal ? 1 : 0);
        w.Seconds(0.98);
        EXPECT_EQ(w.events.Count(EventKey::ExitGameMode), 0);
        EXPECT_EQ(material->GetFloat("Hint"), c.hint ? 1.0f : 0.0f);
        ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::ExitGameMode) == 1; }, 5));
        EXPECT_NEAR(w.events.Nth(EventKey::ExitGameMode)->time - goal, 1.0, 0.021);
        EXPECT_FALSE(w.PanelOpen(c.panel));
        EXPECT_EQ(material->GetFloat("Hint"), 0.0f);
        EXPECT_FALSE(EverUpdate(w));
        w.engine.Step();
        EXPECT_EQ(customer->GetComponents<VavuraDareriModelCanvas>().size(), c.replacesCanvas ? 0u : 1u);
    }
}

// Dose arithmetic: A the gauge's full scale (3), I the loaded dose, E the expected one.
TEST(InjectionModeDataTest, TheDoseGaugeStartsAtItsLoadAndFillsAtAThirdOfTheScalePerSecond) {
    struct Case {
        float initDose, expectDose;
        float initDosePer, expectValue;
        float fullDose;  // the dose once the gauge is full
    };
    const Case cases[] = {
        {2.0f, 1.0f, 1.0f / 3.0f, 2.0f / 3.0f, 2.0f},  // the defaults
        {3.0f, 1.0f, 0.0f, 1.0f / 3.0f, 3.0f},         // loaded to the full scale: everything can be pushed
        {2.5f, 0.5f, 1.0f / 6.0f, 1.0f / 3.0f, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initDose);
        FlowWorld w({.levels = {LevelFile({InjectionStep(c.initDose, c.expectDose)})}});
        w.Flow().StartGame();
        w.engine.Step();
        auto mode = std::dynamic_pointer_cast<InjectionModeData>(GameModeDataBase::CreateData(EGameLevelMode::Injection));
        ASSERT_NE(mode, nullptr);
        EXPECT_FLOAT_EQ(mode->maxTakeTime, 3.0f);
        EXPECT_NEAR(mode->initDosePer, c.initDosePer, 1e-6f);
        EXPECT_NEAR(mode->expectValue, c.expectValue, 1e-6f);
        mode->ResetDose();
        EXPECT_EQ(mode->dose, 0.0f);
        EXPECT_FLOAT_EQ(mode->dosePer, c.initDosePer);
        EXPECT_NEAR(mode->curTakeTime, 3.0f * c.initDosePer, 1e-6f);

        // Half a second of holding pushes half a unit.
        auto hold = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                w.engine.Step();
                mode->TouchUpdate();
            }
        };
        hold(50);
        EXPECT_NEAR(mode->dose, 0.5f, 1e-3f);
        EXPECT_EQ(w.events.Count(EventKey::UpdateTake), 50);

        // Until the gauge is full; after that a held touch changes and posts nothing.
        int frames = 50;
        for (; frames < 1000 && mode->curTakeTime < mode->maxTakeTime; ++frames) hold(1);
        EXPECT_NEAR(frames, (1.0f - c.initDosePer) * 300.0f, 1.5f);  // summed frame times round
        EXPECT_GE(mode->dosePer, 1.0f);
        EXPECT_LT(mode->dosePer, 1.0f + 0.01f);  // no clamp: at most one frame beyond the scale
        EXPECT_NEAR(mode->dose, c.fullDose, 0.011f);
        const float full = mode->dose;
        const int posts = w.events.Count(EventKey::UpdateTake);
        hold(20);
        EXPECT_EQ(mode->dose, full);
        EXPECT_EQ(w.events.Count(EventKey::UpdateTake), posts);
        EXPECT_FALSE(mode->IsMeetDose());  // nothing in the game sets IsExact
    }
}

TEST(InjectionModeDataTest, StatesPostOncePerChangeAndTheTakesEndLeavesTheStepBeforeItsStateUpdate) {
    FlowWorld w({.levels = {LevelFile({InjectionStep(), TattooStep()})}});
    w.StartAndSit();
    auto mode = std::dynamic_pointer_cast<InjectionModeData>(w.Flow().GameModeData);
    ASSERT_NE(mode, nullptr);
    using State = InjectionModeData::EGameState;
    EXPECT_EQ(mode->GameState, State::None);
    EXPECT_EQ(CameraControl::Instance()->lastType, ESceneType::InjectionScan_RightHand);

    // Entry: the panel (the flow's and the mode's are one), the projector canvas, the projector 1 s later.
    EXPECT_EQ(mode->UIGameBase.Get(), w.Flow().UIGameBase.Get());
    ASSERT_NE(mode->UIGameBase.Get(), nullptr);
    ASSERT_NE(mode->ProjectorModelCanvas.Get(), nullptr);
    EXPECT_EQ(&mode->ProjectorModelCanvas->gameObject(), w.Customer());
    w.Seconds(0.99);
    EXPECT_EQ(FindRoot(w.engine, "GameProjector"), nullptr);
    platform::GameObject* projector = nullptr;
    ASSERT_TRUE(w.FramesUntil([&] { return (projector = FindRoot(w.engine, "GameProjector")) != nullptr; }, 5));
    ExpectNear(projector->transform().localPosition(), {-0.223f, 1.406f, -2.805f});
    const glm::quat expected = platform::EulerToQuat({0.0f, -90.0f, 36.0f});
    EXPECT_GT(std::fabs(glm::dot(projector->transform().localRotation(), expected)), 0.9999f);

    // The projector's scan end: 1 s later the syringe is called for.
    mode->SetGameState(State::InjectionArea);
    EXPECT_EQ(w.events.Count(EventKey::InjectionStateUpdate), 1);
    EXPECT_EQ(CameraControl::Instance()->lastType, ESceneType::Injection_RightHand);
    w.Seconds(0.98);
    EXPECT_EQ(w.events.Count(EventKey::StartInjectionArea), 0);
    ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::StartInjectionArea) == 1; }, 5));

    // The take, entered twice, posts once.
    mode->SetGameState(State::Take);
    mode->SetGameState(State::Take);
    EXPECT_EQ(w.events.Count(EventKey::StartTake), 1);
    EXPECT_EQ(w.events.Count(EventKey::InjectionStateUpdate), 2);
    mode->StartScan();  // the scan state, which the game itself never enters
    EXPECT_EQ(mode->GameState, State::ScanArea);
    EXPECT_EQ(w.events.Count(EventKey::InjectionStateUpdate), 3);

    // Done: "EndTake", then the whole step exit, then the state update.
    w.events.Clear();
    mode->SetGameState(State::Done);
    EXPECT_EQ(w.events.Names(), (std::vector<std::string>{"EndTake", "GameRoleResetFace", "ExitGameMode",
                                                          "InjectionStateUpdate"}));
    EXPECT_EQ(mode->GameState, State::Done);
    EXPECT_FALSE(w.PanelOpen(GameDefine::UIGame_Injection));
    w.engine.Step();
    EXPECT_EQ(mode->ProjectorModelCanvas.Get(), nullptr);
    ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::EnterGameMode) == 1; }, 110));
    EXPECT_EQ(w.Flow().GameMode, EGameLevelMode::Tattoo);
}

// Shaving: the shaver slides in 0.7 s into the step, the hair hangs on the upper spine, the top
// clothing is masked from then until the goal, and the step is left 1 s after it.
TEST(ShaveArmpitsDataTest, TheShaverAndHairComeAfterAMomentAndTheClothMaskLastsUntilTheGoal) {
    for (int side : {1, 0}) {
        SCOPED_TRACE(side);
        FlowWorld w({.levels = {LevelFile({ShaveStep(side)})}});
        w.StartAndSit();
        ASSERT_NE(std::dynamic_pointer_cast<ShaveArmpitsData>(w.Flow().GameModeData), nullptr);
        EXPECT_TRUE(w.PanelOpen(GameDefine::UIGame_Tattoo));  // the tattoo step's panel serves
        const double entered = w.Now();
        const auto cloth = w.PartMaterial(EPartType::TopClothing);
        ASSERT_NE(cloth, nullptr);
        EXPECT_EQ(cloth->GetTexture("_Mask"), nullptr);

        platform::GameObject* shaver = nullptr;
        ASSERT_TRUE(w.FramesUntil([&] { return (shaver = FindRoot(w.engine, "Shaver")) != nullptr; }, 100));
        EXPECT_NEAR(w.Now() - entered, 0.7, 0.021);
        const glm::vec3 rest(-0.089f, 1.473f, -3.019f);
        ExpectNear(shaver->transform().position(), rest + glm::vec3(0.5f, 0.0f, 0.0f), 0.02f);
        auto mask = ShaveStep(side).shaveArmpitsConfig.clothMaskTex;
        ASSERT_NE(cloth->GetTexture("_Mask"), nullptr);
        EXPECT_EQ(cloth->GetTexture("_Mask")->name, mask.Get()->name);

        platform::Transform* spine = w.Customer()->transform().Find("spine2");
        ASSERT_NE(spine, nullptr);
        ASSERT_EQ(spine->childCount(), 1);
        platform::Transform* hair = spine->GetChild(0);
        EXPECT_EQ(hair->gameObject().name(), "ArmpitHair");
        ExpectNear(hair->localPosition(), {0.01f, 0.02f, 0.03f});
        EXPECT_GT(std::fabs(glm::dot(hair->localRotation(), platform::EulerToQuat({0.0f, 90.0f, 0.0f}))), 0.9999f);
        w.Seconds(0.5);
        ExpectNear(shaver->transform().position(), rest);

        const double goal = w.Now();
        w.Flow().TaskDone();
        EXPECT_EQ(cloth->GetTexture("_Mask"), nullptr);
        EXPECT_EQ(FixtureShaver::exits, 1);
        ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::ExitGameMode) == 1; }, 110));
        EXPECT_NEAR(w.events.Nth(EventKey::ExitGameMode)->time - goal, 1.0, 0.021);
    }
}

// The raised hand and the turns: the right hand's goal follows "Lift_Hand_R", softly and then hard
// from 1.5 s; the customer turns to 100 (right armpit) or -100 (left) over 1 s, and back to 180
// over 1 s when the step is left, the hand let go.
TEST(ShaveArmpitsDataTest, TheCustomerRaisesTheHandTurnsToTheArmpitAndBack) {
    auto yaw = [](FlowWorld& w) {
        float y = w.Customer()->transform().eulerAngles().y;
        return y > 180.5f ? y - 360.0f : y;
    };
    for (const auto& [side, angle] : {std::pair{1, 100.0f}, std::pair{0, -100.0f}}) {
        SCOPED_TRACE(side);
        FlowWorld w({.levels = {LevelFile({ShaveStep(side)})}});
        w.StartAndSit();
        EXPECT_NEAR(yaw(w), 180.0f, 0.01f);
        AnimatorIK* look = w.Flow().Player->AnimatorIK.Get();
        ASSERT_NE(look, nullptr);
        ASSERT_EQ(look->ikDic.count(platform::AvatarIKGoal::RightHand), 1u);
        const std::shared_ptr<IKData> hand = look->ikDic.at(platform::AvatarIKGoal::RightHand);
        EXPECT_TRUE(hand->IsFollow());
        EXPECT_EQ(hand->tarTransform.Get(), w.Customer()->GetComponent<AvatarNode>()->Lift_Hand_R.Get());
        EXPECT_EQ(hand->followType, EIKFollowType::Soft);

        w.Seconds(1.02);
        EXPECT_NEAR(yaw(w), angle, 0.05f);
        EXPECT_EQ(hand->followType, EIKFollowType::Soft);
        w.Seconds(0.5);
        EXPECT_EQ(hand->followType, EIKFollowType::Hard);
        EXPECT_TRUE(w.Flow().Player->CharacterAniLogic->isPause);  // the pose is held while shaving

        w.Flow().TaskDone();
        ASSERT_TRUE(w.FramesUntil([&] { return w.events.Count(EventKey::ExitGameMode) == 1; }, 110));
        EXPECT_FALSE(hand->IsFollow());
        w.Seconds(1.02);
        EXPECT_NEAR(yaw(w), 180.0f, 0.05f);
    }
}
