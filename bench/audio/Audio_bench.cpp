// Cost of one engine frame of mixing (sources into a 48 kHz stereo output) and of decoding the hall
// music clip.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Mp3Decoder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace {

// Times mixing and MP3 decoding with Google Benchmark. BM_MixFrame plays the synthetic clip built
// here through a number of looping sources, and each iteration steps the engine once and pulls
// that frame's output. BM_DecodeHallMusic reads the file once and decodes the same bytes from
// memory in each iteration, so disk access is not timed.
std::shared_ptr<platform::AudioClip> Tone(int rate, int channels, double seconds) {
    std::vector<float> samples(static_cast<size_t>(rate * seconds) * channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1f * std::sin(0.05f * static_cast<float>(i));
    return platform::AudioClip::Create("tone", channels, rate, std::move(samples));
}

// One 100 fps frame (480 output frames) with `n` looping sources of a 44.1 kHz clip, resampled.
void BM_MixFrame(benchmark::State& state) {
    // The first argument is the number of sources, the second the clip's channel count.
    const int n = static_cast<int>(state.range(0));
    platform::Engine engine;
    engine.SetTargetFrameRate(100);
    auto out = std::make_shared<platform::BufferedAudioOutput>(48000, 2, 4800);
    // Current() needs the engine made above.
    platform::AudioSystem::Current().SetOutput(out);
    auto clip = Tone(44100, static_cast<int>(state.range(1)), 2.0);
    for (int i = 0; i < n; ++i) {
        auto* s = platform::GameObject::Create("S")->AddComponent<platform::AudioSource>();
        s->SetClip(clip);
        // The clip lasts 2 seconds, so without looping the sources would fall silent during a
        // longer measurement.
        s->SetLoop(true);
        s->Play();
    }
    std::vector<float> sink(480 * 2);
    for (auto _ : state) {
        engine.Step();
        // One frame at 100 fps is 48000 / 100 = 480 output frames; pulling as many per step keeps
        // the buffer from filling up.
        out->Pull(sink.data(), 480);
        benchmark::DoNotOptimize(sink.data());
    }
    // An item is one output frame of one source: 8 sources count 8 * 480 = 3840 items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * n * 480);
}
BENCHMARK(BM_MixFrame)->Args({1, 1})->Args({8, 1})->Args({8, 2})->Args({32, 2});

void BM_DecodeHallMusic(benchmark::State& state) {
    std::ifstream in(std::string(SALON_BENCH_CONTENT) + "/AudioClip/0.mp3", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file also ends here, since a stream that failed to open yields no bytes.
    if (bytes.empty() || !platform::Mp3DecodingAvailable()) {
        state.SkipWithError("no hall music or no decoder");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        auto clip = platform::DecodeMp3(bytes.data(), bytes.size());
        seconds = clip ? clip->length() : 0.0;
        benchmark::DoNotOptimize(clip);
    }
    state.counters["clip_s"] = seconds;
    // Counts compressed input bytes, not decoded samples.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeHallMusic);

}  // namespace
