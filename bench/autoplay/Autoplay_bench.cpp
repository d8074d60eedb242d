// The built-in player over every shipped level, headless: game seconds per wall second, the
// heaviest and the 99th-percentile frame as shares of the 10 ms frame budget, against an empty
// engine frame; and the start-up to the hall's first frame against an engine that only starts and
// stops. (Whole processes: farm-bench -- build/bin/salon --headless --frames 1 --vs 'build/bin/salon --help'.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "content/GameContent.h"
#include "content/SceneBuilder.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/LevelReport.h"
#include "game/config/CameraConfig.h"
#include "game/config/Gamelevel.h"
#include "game/core/GameIo.h"
#include "game/core/Loom.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderTexture.h"
#include "platform/resources/Resources.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudget = 0.010;  // seconds: the game runs at 100 frames a second

void FreshGame() {
    GameIo::Reset();
    platform::Prefs::DeleteAll();
    platform::RenderTexture::ResetPool();
    platform::Resources::Reset();
    platform::Resources::SetContentRoot(SALON_SOURCE_DIR "/content");
    Gamelevel::ResetLevelDic();
    CameraConfig::ResetConfigDic();
    platform::Random::InitState(1);
}

// As the headless run does after each frame: the coverage pass's worker waited for.
void Settle() {
    while (Loom::numThreads.load() > 0) std::this_thread::sleep_for(std::chrono::microseconds(20));
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void SetFrameCounters(benchmark::State& state, std::vector<double>& frames, double gameSeconds, double wallSeconds) {
    std::sort(frames.begin(), frames.end());
    const double p99 = frames.empty() ? 0.0 : frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["game_s_per_wall_s"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0.0;
    state.counters["max_frame_of_budget"] = frames.empty() ? 0.0 : frames.back() / kFrameBudget;
    state.counters["p99_frame_of_budget"] = p99 / kFrameBudget;
    state.counters["frames"] = static_cast<double>(frames.size());
}

// Every shipped level, from a fresh save: the frames timed one by one, set-up excluded.
void BM_AutoplayEveryLevel(benchmark::State& state) {
    std::vector<double> frames;
    double game = 0.0, wall = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshGame();
        {
            platform::Engine engine;
            RegisterGameContent();
            engine.LoadScene(kFirstScene);
            const int levels = Gamelevel::LevelCount();
            autoplay::LevelReport report(engine);
            autoplay::AutoPlayer player(engine, {levels});
            state.ResumeTiming();
            const double gameStart = engine.time();
            while (report.levels().size() < static_cast<size_t>(levels) && report.failure().empty()) {
                const auto start = Clock::now();
                engine.Step();
                Settle();
                const double took = Seconds(Clock::now() - start);
                frames.push_back(took);
                wall += took;
            }
            game += engine.time() - gameStart;
            state.PauseTiming();
            if (!report.failure().empty()) state.SkipWithError(report.failure().c_str());
        }
        GameIo::Reset();
        state.ResumeTiming();
    }
    SetFrameCounters(state, frames, game, wall);
}
BENCHMARK(BM_AutoplayEveryLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: a frame of an engine with nothing in it.
void BM_EmptyEngineFrame(benchmark::State& state) {
    platform::Engine engine;
    std::vector<double> frames;
    double wall = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine.Step();
        const double took = Seconds(Clock::now() - start);
        frames.push_back(took);
        wall += took;
    }
    SetFrameCounters(state, frames, engine.time(), wall);
}
BENCHMARK(BM_EmptyEngineFrame)->Unit(benchmark::kMicrosecond);

// From nothing to the end of the hall's first frame: content registered, the first scene built
// (root, managers, room, customer-free hall), one frame run.
void BM_StartUpToTheHallsFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        FreshGame();
        state.ResumeTiming();
        {
            platform::Engine engine;
            RegisterGameContent();
            engine.LoadScene(kFirstScene);
            engine.Step();
            state.PauseTiming();
        }
        GameIo::Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToTheHallsFirstFrame)->Unit(benchmark::kMillisecond);

// The reference: an engine that starts, runs one empty frame and stops.
void BM_EngineStartsAndStops(benchmark::State& state) {
    for (auto _ : state) {
        platform::Engine engine;
        engine.Step();
    }
}
BENCHMARK(BM_EngineStartsAndStops)->Unit(benchmark::kMillisecond);

}  // namespace
