// The coverage check of the paint steps: the strict threshold, the cleared alpha, the pace of the
// passes, one pass at a time, TaskDone once, and the content it cannot measure.
#include <gtest/gtest.h>

#include "../core/FlowWorld.h"
#include "game/core/GameModeDataBase.h"
#include "game/character/CameraControl.h"
#include "platform/render/RenderTexture.h"

using namespace flowtest;

namespace {

// A step object that only counts the goal reports, standing for the paint mode.
class ProbeMode : public GameModeDataBase {
public:
    int done = 0;
    double doneAt = -1.0;
    void TaskDone() override {
        ++done;
        doneAt = platform::Engine::Current().time();
    }
};

// `count` points of a block `width` texels wide starting at (x0, y0), column by column.
PixelList Block(int x0, int y0, int width, int count) {
    PixelList list;
    const int height = (count + width - 1) / width;
    for (int x = x0; x < x0 + width; ++x)
        for (int y = y0; y < y0 + height && static_cast<int>(list.list.size()) < count; ++y) list.list.push_back({x, y});
    list.count = static_cast<int32_t>(list.list.size());
    return list;
}

LevelConfig Tattoo(PixelList list, int meet) {
    LevelConfig step = TattooStep(EPartType::RightHand, meet);
    step.tattooConfig.Pixel = std::move(list);
    return step;
}

void SetAlpha(platform::Texture& mask, glm::ivec2 at, uint8_t alpha) {
    mask.MutableRawPixels()[at.x + at.y * mask.width()].a = alpha;
    mask.MarkChanged();
}

// A world whose customer has `mask` in its right hand's mask slot and a paint step in hand; the
// step begins (as the flow announces it) at `start`.
class CheckRig {
public:
    CheckRig(LevelConfig step, std::shared_ptr<platform::Texture> mask, EPartType part = EPartType::RightHand)
        : w({.levels = {LevelFile({step})}, .coverageCheck = true}), mask(std::move(mask)), m_Step(std::move(step)) {
        w.Flow().StartGame();
        w.engine.Step();
        w.Materials()->CurUseEPartType = part;  // as the mode's SetUpdateMesh leaves it
        if (auto material = w.PartMaterial(part)) material->SetTexture("_TattooTex", this->mask);
    }
    void Begin() {
        w.Flow().GameMode = m_Step.GameMode();
        w.Flow().GameModeData = probe;
        EventManager::PostEvent(EventKey::EnterGameMode, nullptr, true);
        start = w.Now();
    }
    BeautyMaster::CheckState* Check() { return w.Master()->CurrentCheck().get(); }

    FlowWorld w;
    std::shared_ptr<platform::Texture> mask;
    std::shared_ptr<ProbeMode> probe = std::make_shared<ProbeMode>();
    double start = 0.0;

private:
    LevelConfig m_Step;
};

}  // namespace

// 75 % of 1000 listed texels: 750 cleared is not above the threshold, 751 is. Also read from a
// render target, as the paint canvas leaves the live mask.
TEST(BeautyMasterTest, TheStepEndsOnlyWhenTheClearedShareIsStrictlyAboveTheThreshold) {
    struct Case {
        int cleared;
        bool renderTarget;
        bool done;
    };
    for (const Case c : {Case{750, false, false}, Case{751, false, true}, Case{750, true, false}, Case{751, true, true}}) {
        SCOPED_TRACE(std::to_string(c.cleared) + (c.renderTarget ? " render target" : " texture"));
        std::shared_ptr<platform::Texture> mask = Opaque(64, 64);
        if (c.renderTarget) {
            auto target = std::make_shared<platform::RenderTexture>(64, 64);
            target->Clear({1.0f, 0.0f, 0.0f, 1.0f});
            mask = target;
        }
        const PixelList list = Block(2, 3, 40, 1000);
        CheckRig rig(Tattoo(list, 75), mask);
        for (int i = 0; i < c.cleared; ++i) SetAlpha(*mask, list.list[static_cast<size_t>(i)], 0);
        rig.Begin();
        rig.w.Seconds(3.05);
        EXPECT_EQ(rig.probe->done, c.done ? 1 : 0);
        if (c.done) {
            // The pass at 1 s crossed the threshold; the tick at 2 s reports it and ends the check.
            EXPECT_NEAR(rig.probe->doneAt - rig.start, 2.0, 0.011);
            EXPECT_EQ(rig.Check(), nullptr);
        } else {
            ASSERT_NE(rig.Check(), nullptr);
            EXPECT_FLOAT_EQ(rig.Check()->lastRes, 0.75f);
            EXPECT_EQ(rig.Check()->allCount, 1000);
            EXPECT_EQ(rig.Check()->Pixel.size(), 250u);
        }
        // The configured list is left as it was for the next play of the level.
        EXPECT_EQ(rig.w.Flow().CurConfig()->tattooConfig.Pixel, list);
    }
}

TEST(BeautyMasterTest, AnAlphaByteOf25CountsAsClearedAnd26DoesNot) {
    for (const int alpha : {25, 26, 0, 255}) {
        SCOPED_TRACE(alpha);
        auto mask = Opaque(16, 16);
        const PixelList list = Block(0, 0, 4, 10);
        CheckRig rig(Tattoo(list, 50), mask);
        for (const glm::ivec2& p : list.list) SetAlpha(*mask, p, static_cast<uint8_t>(alpha));
        rig.Begin();
        rig.w.Seconds(2.05);
        EXPECT_EQ(rig.probe->done, alpha <= 25 ? 1 : 0);
    }
}

// A threshold of 100 cannot be exceeded: the check keeps running, one pass a second.
TEST(BeautyMasterTest, AHundredPercentStepKeepsCheckingOncePerSecond) {
    auto mask = Opaque(16, 16);
    const PixelList list = Block(1, 1, 5, 20);
    CheckRig rig(Tattoo(list, 100), mask);
    for (const glm::ivec2& p : list.list) SetAlpha(*mask, p, 0);
    rig.Begin();
    rig.w.Seconds(0.95);
    ASSERT_NE(rig.Check(), nullptr);
    EXPECT_EQ(rig.Check()->passesStarted, 0);
    rig.w.Seconds(5.0);
    EXPECT_EQ(rig.probe->done, 0);
    ASSERT_NE(rig.Check(), nullptr);
    EXPECT_EQ(rig.Check()->passesStarted, 5);
    EXPECT_EQ(rig.Check()->passes, 5);
    EXPECT_FLOAT_EQ(rig.Check()->lastRes, 1.0f);
}

// The whole mask cleared within the first second: one pass removes every texel and the next tick
// ends the step, once.
TEST(BeautyMasterTest, AMaskClearedWithinASecondEndsTheStepAtTheNextTickAndOnlyOnce) {
    auto mask = Opaque(32, 32);
    const PixelList list = Block(4, 4, 20, 300);
    CheckRig rig(Tattoo(list, 75), mask);
    rig.Begin();
    rig.w.Seconds(0.5);
    for (const glm::ivec2& p : list.list) SetAlpha(*mask, p, 0);
    rig.w.Seconds(0.55);
    ASSERT_NE(rig.Check(), nullptr);
    EXPECT_EQ(rig.Check()->passes, 1);
    EXPECT_TRUE(rig.Check()->Pixel.empty());
    EXPECT_EQ(rig.probe->done, 0);
    rig.w.Seconds(1.0);
    EXPECT_EQ(rig.probe->done, 1);
    EXPECT_NEAR(rig.probe->doneAt - rig.start, 2.0, 0.011);
    rig.w.Seconds(5.0);
    EXPECT_EQ(rig.probe->done, 1);
}

// A tick that finds the previous pass still running starts none; the list is never worked on by
// two passes at once.
TEST(BeautyMasterTest, ATickWhileAPassIsRunningStartsNoOther) {
    auto mask = Opaque(16, 16);
    CheckRig rig(Tattoo(Block(0, 0, 4, 16), 75), mask);
    rig.Begin();
    rig.w.Seconds(0.5);
    ASSERT_NE(rig.Check(), nullptr);
    rig.Check()->passRunning = true;  // as if a pass were still on its worker
    rig.w.Seconds(2.0);
    EXPECT_EQ(rig.Check()->passesStarted, 0);
    rig.Check()->passRunning = false;
    rig.w.Seconds(1.0);
    EXPECT_EQ(rig.Check()->passesStarted, 1);
    EXPECT_EQ(rig.Check()->passes, 1);
}

// Injection and shaving steps are not judged by a mask; nor is a check kept once its step is over.
TEST(BeautyMasterTest, OnlyPaintStepsAreCheckedAndACheckEndsWithItsStep) {
    for (const LevelConfig& step : {InjectionStep(), ShaveStep(1), ShaveStep(0)}) {
        SCOPED_TRACE(static_cast<int>(step.GameModeString));
        CheckRig rig(step, Opaque(8, 8));
        rig.Begin();
        rig.w.Seconds(1.5);
        EXPECT_EQ(rig.Check(), nullptr);
        EXPECT_EQ(rig.probe->done, 0);
    }
    auto mask = Opaque(16, 16);
    const PixelList list = Block(0, 0, 4, 16);
    CheckRig rig(Tattoo(list, 75), mask);
    rig.Begin();
    rig.w.Seconds(1.5);
    ASSERT_NE(rig.Check(), nullptr);
    rig.w.Flow().GameModeData = std::make_shared<ProbeMode>();  // the level moved on
    for (const glm::ivec2& p : list.list) SetAlpha(*mask, p, 0);
    rig.w.Seconds(3.0);
    EXPECT_EQ(rig.Check(), nullptr);
    EXPECT_EQ(rig.probe->done, 0);
}

// Content that leaves the goal unmeasurable is reported with the level and step, and the step is
// let go at the tick that finds it (the first, or the one after the first pass); listed texels
// outside a smaller mask are left out of the count.
TEST(BeautyMasterTest, AStepThatCannotBeMeasuredIsReportedAndLetGo) {
    struct Case {
        const char* name;
        PixelList list;
        std::shared_ptr<platform::Texture> mask;
        EPartType part;
        int clearInside;  // listed texels inside the mask cleared before the step begins
        const char* message;
        double doneAfter;
    };
    const Case cases[] = {
        {"empty list", PixelList(), Opaque(8, 8), EPartType::RightHand, 0, "pixel list is empty", 1.0},
        {"no mask", Block(0, 0, 4, 8), nullptr, EPartType::RightHand, 0, "no mask texture", 1.0},
        {"no material", Block(0, 0, 4, 8), Opaque(8, 8), EPartType::Shoes, 0, "no material", 1.0},
        // 6 texels inside an 8x8 mask, 4 beyond it: 4 of 6 cleared is above 50 %.
        {"mask smaller than the list", Block(5, 0, 5, 10), Opaque(8, 8), EPartType::RightHand, 4,
         "4 listed texels lie outside the 8x8 mask", 2.0},
        {"every texel outside", Block(20, 20, 2, 4), Opaque(8, 8), EPartType::RightHand, 0,
         "no listed texel lies inside the mask", 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckRig rig(Tattoo(c.list, 50), c.mask, c.part);
        int cleared = 0;
        for (const glm::ivec2& p : c.list.list)
            if (c.mask && p.x < c.mask->width() && p.y < c.mask->height() && cleared < c.clearInside) {
                SetAlpha(*c.mask, p, 0);
                ++cleared;
            }
        rig.Begin();
        rig.w.Seconds(c.doneAfter + 0.05);
        EXPECT_EQ(rig.probe->done, 1);
        EXPECT_NEAR(rig.probe->doneAt - rig.start, c.doneAfter, 0.011);
        EXPECT_NE(Util::LastDialogMessage().find(c.message), std::string::npos) << Util::LastDialogMessage();
        EXPECT_NE(Util::LastDialogMessage().find("Level 0, step 0 (Tattoo)"), std::string::npos)
            << Util::LastDialogMessage();
    }
}

// The shot of each step, asked for when the flow announces the step; a part without a shot of its
// own (and a left armpit) keeps the shot the camera has. The stand-up at the end looks at the customer.
TEST(BeautyMasterTest, EachStepAsksForItsCameraShot) {
    LevelConfig tattooOnTheBody = TattooStep(EPartType::TopClothing);
    LevelConfig wrinkleOnTheHand = WrinkleStep();
    wrinkleOnTheHand.wrinkleConfig.partType = EPartType::RightHand;
    struct Case {
        const char* name;
        LevelConfig step;
        bool asks;
        ESceneType shot;
    };
    const Case cases[] = {
        {"tattoo on the hand", TattooStep(EPartType::RightHand), true, ESceneType::Tattoo_RightHand},
        {"tattoo on the face", TattooStep(EPartType::Face), true, ESceneType::Face},
        {"tattoo elsewhere", tattooOnTheBody, false, {}},
        {"wrinkle", WrinkleStep(), true, ESceneType::Face},
        {"wrinkle elsewhere", wrinkleOnTheHand, false, {}},
        {"eye bag", EyeBagStep(), true, ESceneType::Face},
        {"right armpit", ShaveStep(1), true, ESceneType::ShaveArmpits_Right},
        {"left armpit", ShaveStep(0), false, {}},
        {"injection", InjectionStep(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckRig rig(c.step, Opaque(8, 8));
        CameraControl* camera = CameraControl::Instance();
        const ESceneType before = camera->lastType;
        rig.Begin();
        EXPECT_EQ(camera->lastType, c.asks ? c.shot : before);
        EventManager::PostEvent(EventKey::GameOverRoleStandUp, nullptr, true);
        EXPECT_EQ(camera->lastType, ESceneType::GameOverLookRole);
    }
}
