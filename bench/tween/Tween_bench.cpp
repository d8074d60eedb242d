// Cost of the tween runner per frame against a plain loop that eases the same values by hand.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace {

// One frame of `n` float tweens through getters and setters (endless yoyo, so they never finish).
void BM_RunnerFloatTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    platform::Engine engine;
    std::vector<float> values(n, 0.0f);
    for (int i = 0; i < n; ++i) {
        float* v = &values[i];
        platform::Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0f + 0.001f * i)
            .SetLoops(-1, platform::LoopType::Yoyo);
    }
    engine.Step();
    for (auto _ : state) {
        engine.Step();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RunnerFloatTweens)->Arg(100)->Arg(1000);

// The same frame on transforms (local position), as UI and camera tweens are.
void BM_RunnerMoveTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    platform::Engine engine;
    for (int i = 0; i < n; ++i) {
        auto& t = platform::GameObject::Create("T")->transform();
        platform::Tweens::LocalMove(t, {1, 2, 3}, 1.0f + 0.001f * i).SetLoops(-1, platform::LoopType::Yoyo);
    }
    engine.Step();
    for (auto _ : state) engine.Step();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RunnerMoveTweens)->Arg(100)->Arg(1000);

// Reference: an empty engine frame plus a hand-written loop easing the same values (OutQuad).
void BM_PlainEaseLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    platform::Engine engine;
    std::vector<float> values(n, 0.0f), elapsed(n, 0.0f), duration(n);
    for (int i = 0; i < n; ++i) duration[i] = 1.0f + 0.001f * i;
    for (auto _ : state) {
        engine.Step();
        for (int i = 0; i < n; ++i) {
            elapsed[i] += 0.016f;
            if (elapsed[i] > duration[i]) elapsed[i] -= duration[i];
            const float t = elapsed[i] / duration[i];
            values[i] = -t * (t - 2.0f);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainEaseLoop)->Arg(100)->Arg(1000);

}  // namespace
