// Per-frame cost of components with an update, beside a plain loop of virtual calls; destroying many
// objects in one frame, siblings against roots.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"

namespace {

struct Counter : platform::Component {
    int value = 0;
    void Update() override { benchmark::DoNotOptimize(++value); }
};

struct Idle : platform::Component {};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainCounter : PlainBase {
    int value = 0;
    void Update() override { benchmark::DoNotOptimize(++value); }
};

// The same object size as a Counter component, so both loops touch the same amount of memory.
struct PlainSizedCounter : PlainBase {
    int value = 0;
    char padding[sizeof(Counter) - sizeof(void*) - sizeof(int)];
    void Update() override { benchmark::DoNotOptimize(++value); }
};

template <class T>
void BM_PlainVirtualLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < n; ++i) objects.push_back(std::make_unique<T>());
    for (auto _ : state)
        for (auto& o : objects) o->Update();
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["object_bytes"] = sizeof(T);
}

// Only the Update walk: the frame's other phases are empty here, and measured in BM_FrameEmpty.
void BM_FrameWithUpdates(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    platform::Engine engine;
    for (int i = 0; i < n; ++i) platform::GameObject::Create()->AddComponent<Counter>();
    engine.Step();
    for (auto _ : state) engine.Step();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FrameWithIdleComponents(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    platform::Engine engine;
    for (int i = 0; i < n; ++i) platform::GameObject::Create()->AddComponent<Idle>();
    engine.Step();  // the idle components leave the phase lists here
    for (auto _ : state) engine.Step();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FrameEmpty(benchmark::State& state) {
    platform::Engine engine;
    for (auto _ : state) engine.Step();
}

// Destroying n objects in one frame: n children of one parent against n roots (the reference).
// Only the Destroy calls and the frame that carries them out are timed.
template <bool Siblings>
void BM_DestroyInOneFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    platform::Engine engine;
    std::vector<platform::GameObject*> objects;
    for (auto _ : state) {
        state.PauseTiming();
        platform::GameObject* parent = Siblings ? platform::GameObject::Create("Parent") : nullptr;
        objects.clear();
        for (int i = 0; i < n; ++i) {
            platform::GameObject* o = platform::GameObject::Create();
            o->AddComponent<Idle>();
            if (parent) o->transform().SetParent(&parent->transform(), false);
            objects.push_back(o);
        }
        engine.Step();
        state.ResumeTiming();
        for (platform::GameObject* o : objects) platform::GameObject::Destroy(o);
        engine.Step();
        state.PauseTiming();
        if (parent) platform::GameObject::Destroy(parent);
        engine.Step();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_DestroyInOneFrame<true>)->Name("BM_DestroySiblingsInOneFrame")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyInOneFrame<false>)->Name("BM_DestroyRootsInOneFrame")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainVirtualLoop<PlainCounter>)->Arg(10000);
BENCHMARK(BM_PlainVirtualLoop<PlainSizedCounter>)->Arg(10000);
BENCHMARK(BM_FrameWithUpdates)->Arg(10000);
BENCHMARK(BM_FrameWithIdleComponents)->Arg(10000);
BENCHMARK(BM_FrameEmpty);

}  // namespace
