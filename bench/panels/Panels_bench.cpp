// What the game's panels cost a frame: the hall open, and the step strip with the injection panel
// open mid-take (the syringe moving its marker and the dose rising every frame), each against the
// same scene with no panel open, all with a finger held and moving across an empty part of the
// screen so that the pointer routing raycasts every frame. The budget is 2 % of a 10 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "content/GameContent.h"
#include "framework/ui/UIMgr.h"
#include "game/config/GameConfig.h"
#include "game/config/GameData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameDefine.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/core/InjectionModeData.h"
#include "game/ui/UIGameInjection.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"

namespace {

// A finger that sweeps left and right along one row, lifted and put down again every 12 frames, so
// that presses (a raycast through every canvas) and drags both happen.
class SweepingFinger : public platform::InputSource {
public:
    explicit SweepingFinger(float y) : m_Y(y) {}
    void Poll(double, int64_t, std::vector<platform::PointerEvent>& out) override {
        using Kind = platform::PointerEvent::Kind;
        m_X += m_Step;
        if (m_X < 100.0f || m_X > 980.0f) m_Step = -m_Step;
        const int phase = m_Polls++ % 12;
        out.push_back({phase == 0 ? Kind::Down : phase == 11 ? Kind::Up : Kind::Move, 0, {m_X, m_Y}});
    }

private:
    float m_Y, m_X = 100.0f, m_Step = 7.0f;
    int m_Polls = 0;
};

enum class Screen { None, Hall, StripAndInjection };

// The game booted through its first scene with the shipped content, then left on `screen`.
class World {
public:
    explicit World(Screen screen) {
        platform::Log::SetConsole(false);
        GameIo::Reset();
        platform::Prefs::DeleteAll();
        const char* content = std::getenv("SALON_CONTENT");
        platform::Resources::SetContentRoot(content ? content : SALON_BENCH_CONTENT);
        RegisterGameContent();
        engine.LoadScene(kFirstScene);
        engine.Step();
        TavoBasic::UI::UIMgr& ui = *GameIo::UIMgr();
        float row = 700.0f;  // between the hall's title and its start button
        if (screen != Screen::Hall) ui.CloseAll(true);
        if (screen == Screen::StripAndInjection) {
            row = 900.0f;
            platform::Prefs::SetInt(GameConfig::kCurrentTaskIndexKey, 4);
            GameIo::GameData()->LoadGameLevle();
            ui.CreateUIByPath(GameDefine::UIGameProcess);
            engine.Step();
            GameStateMgr::Instance()->CurModeCount = 1;
            EventManager::PostEvent(EventKey::EnterGameMode);
            mode = std::make_shared<InjectionModeData>();
            GameStateMgr::Instance()->GameModeData = mode;
            ui.CreateUIByPath(GameDefine::UIGame_Injection);
            engine.Step();
            mode->GameState = InjectionModeData::EGameState::Take;
            EventManager::PostEvent(EventKey::InjectionStateUpdate);
            UIGameInjection::Main()->RayActive(true);
        }
        engine.Step();
        platform::Input::AddSource(std::make_shared<SweepingFinger>(row));
        engine.RunFrames(150);  // past the panels' opening tweens
    }
    ~World() { GameIo::Reset(); }

    // One frame, with what the syringe asks of the panel in a take.
    void Frame() {
        if (mode) {
            mode->dose += 0.001f;
            mode->dosePer = std::min(1.0f, mode->dosePer + 0.001f);
            EventManager::PostEvent(EventKey::UpdateTake);
            if (UIGameInjection* panel = UIGameInjection::Main())
                panel->UpdateRayPos(glm::vec2(platform::Input::pointerPosition()));
        }
        engine.Step();
    }

    platform::Engine engine;
    std::shared_ptr<InjectionModeData> mode;
};

void Run(benchmark::State& state, Screen screen) {
    World world(screen);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) world.Frame();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
    // Percent of a 10 ms frame (100 frames a second) that one such frame takes.
    state.counters["pctOf10ms"] = spent.count() / static_cast<double>(state.iterations()) / 0.010 * 100.0;
}

void BM_FrameNoPanel(benchmark::State& state) { Run(state, Screen::None); }
void BM_FrameHall(benchmark::State& state) { Run(state, Screen::Hall); }
void BM_FrameStripAndInjectionPanel(benchmark::State& state) { Run(state, Screen::StripAndInjection); }

BENCHMARK(BM_FrameNoPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameHall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameStripAndInjectionPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
