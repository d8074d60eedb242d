// The road of one level through the shipped content, played with the pointer alone on the
// simulated clock: "Start" in the hall, the customer's walk and sit-down, every step's tool dragged
// over the customer until the step's goal is met, the end panel's "Next", and back in the hall.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "FlowWorld.h"
#include "analytics/ICMgr.h"
#include "content/RoleTemplate.h"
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
#include "tests/game/character/RoleFixture.h"

using namespace flowtest;

namespace {

constexpr int32_t kToolRays = 1 << GameLayerDefine::Player;

// Where texture coordinate `uv` of `renderer` shows on the screen now: of the points of its
// current mesh with that coordinate that the camera's ray reaches first (the tools cast the same
// ray), the one nearest to `near`. Empty when every such point is hidden or off the screen.
std::optional<glm::vec2> ScreenPointOfUV(platform::Renderer& renderer, glm::vec2 uv, const platform::Camera& camera,
                                         glm::vec2 near = glm::vec2(0.0f)) {
    std::shared_ptr<const platform::Mesh> mesh = renderer.CurrentMesh();
    if (!mesh || mesh->uv().empty()) return std::nullopt;
    const glm::mat4 toWorld = renderer.transform().localToWorldMatrix();
    const auto& v = mesh->vertices();
    const auto& t = mesh->uv();
    const auto& tris = mesh->triangles();
    std::optional<glm::vec2> best;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const glm::vec2 a = t[tris[i]], b = t[tris[i + 1]], c = t[tris[i + 2]];
        const float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (std::fabs(det) < 1e-12f) continue;
        const float wa = ((b.y - c.y) * (uv.x - c.x) + (c.x - b.x) * (uv.y - c.y)) / det;
        const float wb = ((c.y - a.y) * (uv.x - c.x) + (a.x - c.x) * (uv.y - c.y)) / det;
        const float wc = 1.0f - wa - wb;
        if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f) continue;
        const glm::vec3 local = v[tris[i]] * wa + v[tris[i + 1]] * wb + v[tris[i + 2]] * wc;
        const glm::vec3 world = glm::vec3(toWorld * glm::vec4(local, 1.0f));
        const glm::vec3 screen = camera.WorldToScreenPoint(world);
        if (screen.z <= 0.0f || screen.x < 1 || screen.y < 1 || screen.x > platform::Screen::width() - 1 ||
            screen.y > platform::Screen::height() - 1)
            continue;
        auto hit = platform::Physics::Raycast(camera.ScreenPointToRay(glm::vec2(screen)), 5.0f, kToolRays);
        if (!hit || glm::distance(hit->point, world) >= 2e-3f) continue;
        if (!best || glm::distance(glm::vec2(screen), near) < glm::distance(*best, near)) best = glm::vec2(screen);
    }
    return best;
}

// The listed texels (every `step`-th column and row) in serpentine order, as texture coordinates.
std::vector<glm::vec2> Serpentine(const std::vector<glm::ivec2>& texels, glm::ivec2 size, int step) {
    std::map<int, std::vector<int>> columns;
    for (const glm::ivec2& p : texels)
        if (p.x % step == 0 && p.y % step == 0) columns[p.x].push_back(p.y);
    std::vector<glm::vec2> path;
    bool down = false;
    for (auto& [x, rows] : columns) {
        if (down) std::reverse(rows.begin(), rows.end());
        down = !down;
        for (int y : rows) path.push_back({(x + 0.5f) / size.x, (y + 0.5f) / size.y});
    }
    return path;
}

// A finger that steers a tool's tip over texture coordinates of a body part: every frame it looks
// where the tip and its current target show on the screen and moves toward the target, at most
// `speed` pixels a second, as a player's eye and hand do while the customer's head and the camera
// move. It presses at the tip, holds still for `settle` seconds, visits every target it can see,
// and lets go.
class SeekingFinger : public platform::InputSource {
public:
    std::function<std::optional<glm::vec2>()> tip;                  // the tip on the screen now
    std::function<std::optional<glm::vec2>(glm::vec2 uv, glm::vec2 near)> screenOf;  // a target on the screen now
    std::vector<glm::vec2> targets;
    float speed = 300.0f;
    float settle = 1.0f;

    void Start() {
        m_Next = 0;
        m_Dwell = m_Blind = 0;
        m_Started = true;
    }
    bool Busy() const { return m_Started || m_Down; }

    void Poll(double realtime, int64_t, std::vector<platform::PointerEvent>& out) override {
        const float dt = m_Last < 0.0 ? 0.01f : static_cast<float>(realtime - m_Last);
        m_Last = realtime;
        if (!m_Started) return;
        if (!m_Down) {
            std::optional<glm::vec2> at = tip();
            if (!at) return;
            m_Position = *at;
            m_Down = true;
            m_MoveFrom = realtime + settle;
            out.push_back({platform::PointerEvent::Kind::Down, 0, m_Position});
            return;
        }
        std::optional<glm::vec2> at = tip();
        if (!at || m_Next >= targets.size()) {
            out.push_back({platform::PointerEvent::Kind::Up, 0, m_Position});
            m_Down = m_Started = false;
            return;
        }
        if (realtime < m_MoveFrom && m_Next > 0) return;
        std::optional<glm::vec2> target = screenOf(targets[m_Next], *at);
        if (!target) {
            // Hidden for now (the head turned it away): wait a little, then go on without it.
            if (++m_Blind > 20) Advance();
            return;
        }
        m_Blind = 0;
        glm::vec2 error = *target - *at;
        const float length = glm::length(error);
        if (length < 2.0f && ++m_Dwell >= 2) Advance();
        if (realtime < m_MoveFrom) return;  // the first target is reached only once settled
        const float reach = speed * dt;
        if (length > reach) error *= reach / length;
        m_Position = glm::clamp(m_Position + error, glm::vec2(0.0f),
                                glm::vec2(platform::Screen::width(), platform::Screen::height()));
        out.push_back({platform::PointerEvent::Kind::Move, 0, m_Position});
    }

private:
    void Advance() {
        ++m_Next;
        m_Dwell = m_Blind = 0;
    }
    bool m_Started = false, m_Down = false;
    size_t m_Next = 0;
    int m_Dwell = 0, m_Blind = 0;
    double m_Last = -1.0, m_MoveFrom = 0.0;
    glm::vec2 m_Position{0.0f};
};

class Road {
public:
    explicit Road(int32_t level)
        : w({.levels = {},
             .shippedLevels = true,
             .fixtureCustomer = false,
             .fixtureTools = false,
             .fixturePanels = false,
             .coverageCheck = true,
             .storedIndex = level}) {
        // The shipped customer model when it is there; else the same template over a model built
        // in code in the shape the shipped one keeps.
        if (!platform::Resources::HasTemplate(kRoleTemplatePath))
            RegisterRoleTemplate([](const std::string&, std::string*) { return rolefixture::BuildModel(); });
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
        seeker->screenOf = [this, part](glm::vec2 uv, glm::vec2 near) { return ScreenPointOfUV(*part, uv, Camera(), near); };
        // The laser paints within 0.05 of the skin, which its body reaches in a few frames; the
        // smoothing tools once the finger has been down for a second.
        seeker->settle = mode == EGameLevelMode::Tattoo ? 0.3f : 1.1f;
        platform::Input::AddSource(seeker);
        for (int attempt = 0; attempt < 4 && Exits() == exitsBefore; ++attempt) {
            ASSERT_NE(Check(), nullptr);
            seeker->targets = Serpentine(Check()->Pixel, {mask->width(), mask->height()}, 2);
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
        const platform::Color32 spot = platform::Color32::FromColor(w.Flow().GameConfig()->BloodColor);
        std::optional<glm::vec2> target;
        for (int y = 0; y < blood->height() && !target; ++y)
            for (int x = 0; x < blood->width() && !target; ++x)
                if (blood->RawPixels()[x + y * blood->width()] == spot)
                    target = ScreenPointOfUV(*hand, {(x + 0.5f) / blood->width(), (y + 0.5f) / blood->height()}, Camera());
        ASSERT_TRUE(target.has_value()) << "the blood spot does not show on the screen";
        const glm::vec3 at = Camera().WorldToScreenPoint(syringe->transform().position());
        finger->Press(glm::vec2(at)).MoveTo(*target, 400.0f).HoldFrames(5).Release();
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
    // Level 1: a wrinkle and an eye-bag step on the face. (The hand's steps wait for the shipped
    // customer model, whose hand rests where the hand's shots look.)
    for (const int32_t level : {1}) {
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
        EXPECT_EQ(platform::Prefs::GetInt("CurrentTaskIndex"), level + 1);
        EXPECT_TRUE(w.PanelOpen(GameDefine::UIHall));
        EXPECT_EQ(w.Customer(), nullptr);
        EXPECT_EQ(w.Flow().GameMode, EGameLevelMode::None);
    }
}
