// The game core's hot paths: an event post, a delay-list check, the Loom hand-off.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "game/core/EventManager.h"
#include "game/core/GameDelayEvents.h"
#include "game/core/Loom.h"
#include "platform/core/Engine.h"

namespace {

struct Sink {
    int calls = 0;
    void On(EventMessageArgs*) { benchmark::DoNotOptimize(++calls); }
};

void BM_EventPostTenListeners(benchmark::State& state) {
    std::vector<Sink> sinks(10);
    for (Sink& s : sinks) EventManager::RegisterEvent("BenchEvent", EventListener::Of(&s, &Sink::On));
    for (auto _ : state) EventManager::PostEvent("BenchEvent", nullptr, true);
    for (Sink& s : sinks) EventManager::UnregisterEvent("BenchEvent", EventListener::Of(&s, &Sink::On));
}

// One scan of 1,000 delays of which none is due (the common case each frame).
void BM_DelayListCheck1000(benchmark::State& state) {
    platform::Engine engine;
    auto* owner = platform::GameObject::Create("Owner")->AddComponent<GameDelayEvents>();
    for (int i = 0; i < 1000; ++i)
        GameDelayEvents::CreateTime(owner, 1000.0f + static_cast<float>(i), EDelayType::Time, [] {});
    for (auto _ : state) GameDelayEvents::CheckList(owner->UpdataEvents);
    state.SetItemsProcessed(state.iterations() * 1000);
}

// 10,000 actions queued from worker jobs, drained by the main thread's frames.
void BM_LoomHandOff10000(benchmark::State& state) {
    platform::Engine engine;
    Loom::Current();
    for (auto _ : state) {
        std::atomic<int> ran{0};
        for (int job = 0; job < 8; ++job)
            Loom::RunAsync([&ran] {
                for (int i = 0; i < 1250; ++i) Loom::QueueOnMainThread([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
            });
        while (ran.load() < 10000) engine.Step();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

BENCHMARK(BM_EventPostTenListeners);
BENCHMARK(BM_DelayListCheck1000);
BENCHMARK(BM_LoomHandOff10000)->Unit(benchmark::kMillisecond);

}  // namespace
