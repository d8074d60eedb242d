// The road of one level through the shipped content, played with the pointer alone on the
// simulated clock: "Start" in the hall, the customer's walk and sit-down, every step's tool dragged
// over the customer until the step's goal is met, the end panel's "Next", and back in the hall.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "FlowWorld.h"
#include "PointerPlay.h"
#include "analytics/ICMgr.h"
#include "game/core/GameDefine.h"
#include "game/core/InjectionModeData.h"
#include "game/tools/GameShader.h"
#include "game/tools/Injector.h"
#include "game/tools/ProjectorControl.h"
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UIFinger.h"

using namespace flowtest;

namespace {

using namespace pointerplay;

class Road {
public:
    explicit Road(int32_t level)
        : w({.shippedLevels = true,
             .fixtureCustomer = false,
             .fixtureTools = false,
             .fixturePanels = false,
             .coverageCheck = true,
             .storedIndex = level}) {
        finger = platform::UIFinger::Finger();
    }

    platform::Camera& Camera() { return *platform::Camera::main(); }
    BeautyMaster::CheckState* Check() { return w.Master() ? w.Master()->CurrentCheck().get() : nullptr; }
    int Exits() const { return w.events.Count(EventKey::ExitGameMode); }
    bool Wait(const std::function<bool()>& done, double seconds) {
        return w.FramesUntil(done, static_cast<int>(seconds * 100.0));
    }
    bool FingerIdle() const { return finger->Finished(); }

    // The paint step: the tool's tip steered over the listed texels until the step is left.
    void PaintStep(int exitsBefore) {
        const EGameLevelMode mode = w.Flow().GameMode;
        BrushControl* brush = nullptr;
        ASSERT_TRUE(Wait([&] { return (brush = w.engine.FindObjectOfType<BrushControl>()) != nullptr; }, 2.0));
        w.Seconds(1.2);  // the tool slides in, the camera settles on the step's shot
        RoleProperty* materials = w.Materials();
        platform::Renderer* part = materials->RendererDic.at(materials->CurUseEPartType).Get();
        ASSERT_NE(part, nullptr);
        auto mask = w.PartMaterial(materials->CurUseEPartType)->GetTexture(GameShader::Beauty::GameModeToBeautyPass(mode));
        ASSERT_NE(mask, nullptr);
        platform::Ref<BrushControl> tool(brush);
        auto seeker = std::make_shared<SeekingFinger>();
        seeker->tip = [this, tool]() -> std::optional<glm::vec2> {
            if (!tool || !tool->point) return std::nullopt;
            return glm::vec2(Camera().WorldToScreenPoint(tool->point->position()));
        };
        // The laser paints within 0.05 of the skin, which its body reaches in a few frames; the
        // smoothing tools once the finger has been down for a second.
        seeker->settle = mode == EGameLevelMode::Tattoo ? 0.3f : 1.1f;
        platform::Input::AddSource(seeker);
        for (int attempt = 0; attempt < 4 && Exits() == exitsBefore; ++attempt) {
            ASSERT_NE(Check(), nullptr);
            seeker->AimAt(*part, Serpentine(Check()->Pixel, {mask->width(), mask->height()}, 2));
            seeker->Start();
            ASSERT_TRUE(Wait([&] { return !seeker->Busy() || Exits() > exitsBefore; }, 120.0));
            Wait([&] { return Exits() > exitsBefore; }, 2.5);
        }
        platform::Input::RemoveSource(seeker);
        ASSERT_GT(Exits(), exitsBefore) << "the mask was not cleared enough: " << (Check() ? Check()->lastRes : -1.0f);
    }

    // The injection step: a tap starts and ends the scan, the syringe is dragged onto the blood
    // spot and let go there, then held to push the plunger and let go.
    void InjectionStep(int exitsBefore) {
        ProjectorControl* projector = nullptr;
        ASSERT_TRUE(Wait([&] { return (projector = w.engine.FindObjectOfType<ProjectorControl>()) && projector->isInit; },
                         4.0));
        finger->Press({540.0f, 900.0f}).HoldFrames(2).Release();
        Injector* syringe = nullptr;
        ASSERT_TRUE(Wait([&] { return (syringe = Injector::GameInjector()) && syringe->State() == EInjectorState::drag; },
                         6.0));
        w.Seconds(1.0);  // the camera's move onto the hand
        auto mode = std::dynamic_pointer_cast<InjectionModeData>(w.Flow().GameModeData);
        ASSERT_NE(mode, nullptr);
        RoleProperty* materials = w.Materials();
        platform::Renderer* hand = materials->RendererDic.at(materials->CurUseEPartType).Get();
        auto blood = std::dynamic_pointer_cast<platform::Texture2D>(
            w.PartMaterial(materials->CurUseEPartType)->GetTexture(GameShader::Beauty::_BloodTex));
        ASSERT_NE(blood, nullptr);
        // The spot: the texel of the configured blood colour nearest to the middle of them all.
        const platform::Color32 spot = platform::Color32::FromColor(w.Flow().GameConfig()->BloodColor);
        std::vector<glm::ivec2> texels;
        for (int y = 0; y < blood->height(); ++y)
            for (int x = 0; x < blood->width(); ++x)
                if (blood->RawPixels()[x + y * blood->width()] == spot) texels.push_back({x, y});
        ASSERT_FALSE(texels.empty()) << "the blood mask has no texel of the blood colour";
        glm::vec2 middle(0.0f);
        for (const glm::ivec2& t : texels) middle += glm::vec2(t);
        middle /= static_cast<float>(texels.size());
        const glm::ivec2 centre = *std::min_element(texels.begin(), texels.end(), [&](glm::ivec2 a, glm::ivec2 b) {
            return glm::distance(glm::vec2(a), middle) < glm::distance(glm::vec2(b), middle);
        });
        const glm::vec2 uv = (glm::vec2(centre) + 0.5f) / glm::vec2(blood->width(), blood->height());
        // The syringe follows the finger's movement; steered until it stands over the spot for a
        // few frames, then let go there.
        platform::Ref<Injector> tool(syringe);
        auto seeker = std::make_shared<SeekingFinger>();
        seeker->tip = [this, tool]() -> std::optional<glm::vec2> {
            if (!tool) return std::nullopt;
            return glm::vec2(Camera().WorldToScreenPoint(tool->transform().position()));
        };
        seeker->settle = 0.0f;
        seeker->AimAt(*hand, std::vector<glm::vec2>(6, uv));
        platform::Input::AddSource(seeker);
        seeker->Start();
        ASSERT_TRUE(Wait([&] { return !seeker->Busy(); }, 10.0));
        platform::Input::RemoveSource(seeker);
        ASSERT_TRUE(Wait([&] { return mode->GameState == InjectionModeData::EGameState::Take; }, 6.0));
        finger->Hold(0.2f).Press({540.0f, 900.0f}).Hold(1.0f).Release();
        ASSERT_TRUE(Wait([&] { return Exits() > exitsBefore; }, 4.0));
    }

    FlowWorld w;
    std::shared_ptr<platform::ScriptedPointer> finger;
};

std::vector<std::string> SentKeys() {
    std::vector<std::string> keys;
    for (const auto& sent : GameIo::GameManager()->iCMgr->Sent()) keys.push_back(sent.call.key);
    return keys;
}

}  // namespace

TEST(GameStateMgrRoadTest, AShippedLevelIsPlayedThroughWithThePointerAlone) {
    // The shipped levels without a shaving step: 1 (wrinkle, eye bag), 0 (tattoo on the hand,
    // injection), 5 (injection, wrinkle, tattoo), 3 (a single injection).
    for (const int32_t level : {1, 0, 5, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Road road(level);
        FlowWorld& w = road.w;
        ASSERT_TRUE(w.PanelOpen(GameDefine::UIHall));
        const size_t steps = GameIo::GameManager()->Gamelevel->Config.size();

        ASSERT_TRUE(platform::UIFinger::ClickAndRun(w.engine, "Start"));
        EXPECT_FALSE(w.PanelOpen(GameDefine::UIHall));
        EXPECT_TRUE(w.PanelOpen(GameDefine::UIGameProcess));
        ASSERT_TRUE(road.Wait([&] { return w.events.Count(EventKey::EnterGameMode) == 1; }, 15.0))
            << "the customer did not sit down";

        for (size_t i = 0; i < steps; ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            ASSERT_TRUE(road.Wait([&] { return w.events.Count(EventKey::EnterGameMode) == static_cast<int>(i) + 1; }, 3.0));
            const int exits = road.Exits();
            if (w.Flow().GameMode == EGameLevelMode::Injection)
                road.InjectionStep(exits);
            else
                road.PaintStep(exits);
            if (::testing::Test::HasFatalFailure()) return;
        }
        ASSERT_TRUE(road.Wait([&] { return w.events.Count(EventKey::GameOver) == 1; }, 3.0));
        EXPECT_TRUE(w.PanelOpen(GameDefine::UIGameEnd));

        // The order of the flow's events, one second from each exit to the next entry, two to the end.
        std::vector<std::string> flow;
        for (const std::string& name : w.events.Names())
            if (name == EventKey::EnterGameMode || name == EventKey::ExitGameMode || name == EventKey::GameOver)
                flow.push_back(name);
        std::vector<std::string> expected;
        for (size_t i = 0; i < steps; ++i) expected.insert(expected.end(), {"EnterGameMode", "ExitGameMode"});
        expected.push_back("GameOver");
        EXPECT_EQ(flow, expected);
        for (size_t i = 0; i + 1 < steps; ++i)
            EXPECT_NEAR(w.events.Nth(EventKey::EnterGameMode, static_cast<int>(i) + 1)->time -
                            w.events.Nth(EventKey::ExitGameMode, static_cast<int>(i))->time,
                        1.0, 0.011);
        EXPECT_NEAR(w.events.Nth(EventKey::GameOver)->time -
                        w.events.Nth(EventKey::ExitGameMode, static_cast<int>(steps) - 1)->time,
                    2.0, 0.011);
        // A success pulse per step (and one when the syringe goes in).
        size_t takes = w.events.Count(EventKey::StartTake);
        EXPECT_EQ(w.haptics->recorder().Count(platform::HapticTypes::Success), steps + takes);

        // The end panel's buttons show after its reveal; "Next" ends the level.
        EXPECT_EQ(platform::Prefs::GetInt("CurrentTaskIndex"), level);
        ASSERT_TRUE(road.Wait([] { return platform::UIFinger::CanClick("Next"); }, 3.0));
        ASSERT_TRUE(platform::UIFinger::ClickAndRun(w.engine, "Next"));
        const std::string index = std::to_string(level);
        EXPECT_EQ(SentKeys(), (std::vector<std::string>{"event_start_level" + index, "event_End_level" + index}));
        EXPECT_EQ(platform::Prefs::GetInt("CurrentTaskIndex"),
                  (level + 1) % static_cast<int32_t>(Gamelevel::LevelDic().size()));  // past the last: the first
        EXPECT_TRUE(w.PanelOpen(GameDefine::UIHall));
        EXPECT_EQ(w.Customer(), nullptr);
        EXPECT_EQ(w.Flow().GameMode, EGameLevelMode::None);
    }
}
