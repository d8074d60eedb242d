// The coverage check: one worker pass over a 1024x1024 mask with a 100,000-point list against a bare
// loop summing the alpha of the same points, and the main thread's share of a check tick (read-back
// and hand-off), with the literal full read-back for reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "game/core/Loom.h"
#include "game/tools/BeautyMaster.h"
#include "game/tools/TextureTool.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

namespace {

constexpr int kSize = 1024;
constexpr int kPoints = 100000;

// Range(0): the points fill a disc (a mark as the masks draw them); range 1: they are spread
// over the whole mask, so the list's box is the whole texture.
std::vector<glm::ivec2> Points(bool spread) {
    std::vector<glm::ivec2> points;
    points.reserve(kPoints);
    if (spread) {
        for (int x = 0; x < kSize && points.size() < kPoints; ++x)
            for (int y = x % 10; y < kSize && points.size() < kPoints; y += 10) points.push_back({x, y});
    } else {
        const float r = std::sqrt(kPoints / 3.14159265f) + 1.0f;
        for (int x = 0; x < kSize && points.size() < kPoints; ++x)
            for (int y = 0; y < kSize && points.size() < kPoints; ++y) {
                const float dx = x - kSize / 2.0f, dy = y - kSize / 2.0f;
                if (dx * dx + dy * dy <= r * r) points.push_back({x, y});
            }
    }
    return points;
}

std::shared_ptr<platform::RenderTexture> Mask() {
    auto mask = std::make_shared<platform::RenderTexture>(kSize, kSize);
    mask->Clear({0.8f, 0.1f, 0.1f, 1.0f});  // nothing cleared: every point is tested and kept
    return mask;
}

std::shared_ptr<BeautyMaster::CheckState> State(bool spread) {
    auto state = std::make_shared<BeautyMaster::CheckState>();
    state->Pixel = Points(spread);
    state->allCount = static_cast<int32_t>(state->Pixel.size());
    state->boundsMin = state->boundsMax = state->Pixel.front();
    for (const glm::ivec2& p : state->Pixel) {
        state->boundsMin = glm::min(state->boundsMin, p);
        state->boundsMax = glm::max(state->boundsMax, p);
    }
    return state;
}

void BM_CoveragePass(benchmark::State& bench) {
    auto mask = Mask();
    auto state = State(bench.range(0) != 0);
    BeautyMaster::ReadBack(*state, *mask);
    for (auto _ : bench) {
        BeautyMaster::CoveragePass(*state);
        benchmark::DoNotOptimize(state->Pixel.data());
    }
    if (state->Pixel.size() != kPoints) bench.SkipWithError("the pass removed points from an opaque mask");
    bench.SetItemsProcessed(bench.iterations() * kPoints);
}

// The plain reference: the alpha of the same points, in the same order, from the mask itself.
void BM_BareAlphaSum(benchmark::State& bench) {
    auto mask = Mask();
    const std::vector<glm::ivec2> points = Points(bench.range(0) != 0);
    const platform::Color32* texels = mask->RawPixels();
    for (auto _ : bench) {
        uint32_t sum = 0;
        for (const glm::ivec2& p : points) sum += texels[p.x + p.y * kSize].a;
        benchmark::DoNotOptimize(sum);
    }
    bench.SetItemsProcessed(bench.iterations() * kPoints);
}

// The same loop over the pass's own read-back (one alpha byte per texel of the list's box).
void BM_BareAlphaSumOfReadBack(benchmark::State& bench) {
    auto mask = Mask();
    auto state = State(bench.range(0) != 0);
    BeautyMaster::ReadBack(*state, *mask);
    const uint8_t* alpha = state->readBack.data();
    const int width = state->readSize.x;
    const int offset = state->readOrigin.x + state->readOrigin.y * width;
    for (auto _ : bench) {
        uint32_t sum = 0;
        for (const glm::ivec2& p : state->Pixel) sum += alpha[p.x + p.y * width - offset];
        benchmark::DoNotOptimize(sum);
    }
    bench.SetItemsProcessed(bench.iterations() * kPoints);
}

void WaitForWorkers() {
    while (Loom::numThreads.load() > 0) std::this_thread::yield();
}

// What a tick costs the main thread: the read-back of the list's box and the job's hand-off to a
// worker (the worker's pass and the evaluation on a later frame are not counted).
void BM_CheckTickMainThread(benchmark::State& bench) {
    platform::Engine engine;
    Loom::Current();
    engine.Step();
    auto mask = Mask();
    auto state = State(bench.range(0) != 0);
    for (auto _ : bench) {
        const auto start = std::chrono::steady_clock::now();
        BeautyMaster::ReadBack(*state, *mask);
        Loom::RunAsync([state] {
            BeautyMaster::CoveragePass(*state);
            Loom::QueueOnMainThread([] {});
        });
        const auto end = std::chrono::steady_clock::now();
        bench.SetIterationTime(std::chrono::duration<double>(end - start).count());
        WaitForWorkers();
        engine.Step();
    }
}

// The literal read-back for comparison: a readable copy of the whole mask through a temporary
// render target, then all its texels as floats.
void BM_FullReadBackAsFloats(benchmark::State& bench) {
    platform::Engine engine;
    std::shared_ptr<platform::Texture> mask = Mask();
    for (auto _ : bench) {
        auto copy = TextureTool::RenderTexture2Texture2D(mask);
        std::vector<glm::vec4> texels = copy->GetPixels();
        benchmark::DoNotOptimize(texels.data());
    }
    platform::RenderTexture::ResetPool();
}

BENCHMARK(BM_CoveragePass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareAlphaSum)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareAlphaSumOfReadBack)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckTickMainThread)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullReadBackAsFloats)->Unit(benchmark::kMillisecond);

}  // namespace
