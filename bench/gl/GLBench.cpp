// Drawing costs, run by hand:
//   BM_HallFrame        one frame of the hall (game step + draw + present) in a 540x960 window when
//                       DISPLAY is set (xvfb-run), else into an EGL offscreen picture of that size.
//                       Frames per second = 1 / time per iteration.
//   BM_TattooStepFrame  the same for a frame of the first level's tattoo step, the built-in player
//                       dragging the laser over the mask (painting, the coverage check ticking)
//   BM_PaintedMaskUpload  a brush stamp into a 512x512 mask, then the renderer's refresh of its GL copy
//   BM_BareUpload512    reference: glTexSubImage2D of 512x512 RGBA, nothing else
// GL calls are queued: every iteration ends with glFinish so the time is the work done.
// SALON_BENCH_SHOT=FILE.png writes a frame of the window as each game benchmark ends (the last
// one run wins), to look at what was measured.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" taskset -c 0,1 build/bench/gl/gl_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <GLES3/gl3.h>

#include "app/salon/Window.h"
#include "content/GameContent.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/core/GameStateMgr.h"
#include "game/core/GameIo.h"
#include "platform/core/Engine.h"
#include "platform/gl/GL.h"
#include "platform/paint/PaintStamp.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"

using namespace platform;

namespace {

constexpr int kMask = 512;

std::string ContentRoot() {
    const char* content = std::getenv("SALON_CONTENT");
    return content ? content : SALON_SOURCE_DIR "/content";
}

// Frames of the game as a person sees them: the hall, or (tattooStep) the first level's tattoo step
// with the built-in player dragging the laser through the measured frames.
void GameFrames(benchmark::State& state, bool tattooStep) {
    Resources::SetContentRoot(ContentRoot());
    Prefs::Open("/tmp/salon-gl-bench");
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<EglContext> context;
    std::unique_ptr<GLRenderer> offscreenRenderer;
    std::unique_ptr<GLFramebuffer> picture;
    std::string error;
    if (std::getenv("DISPLAY")) {
        window = GameWindow::Open(540, 960, &error);
    } else if ((context = EglContext::Create(&error))) {
        offscreenRenderer = std::make_unique<GLRenderer>();
        picture = std::make_unique<GLFramebuffer>(540, 960);
    }
    if (!window && !context) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        Engine engine;
        RegisterGameContent();
        engine.LoadScene(kFirstScene);
        engine.RunFrames(30);  // through start-up: the hall is open
        std::unique_ptr<autoplay::AutoPlayer> player;
        if (tattooStep) {
            player = std::make_unique<autoplay::AutoPlayer>(engine, autoplay::AutoPlayer::Options{.levels = 1});
            // Into the step, past the tool's arrival: the laser is on the skin.
            int frames = 0;
            while (GameStateMgr::Instance()->GameMode != EGameLevelMode::Tattoo && frames++ < 20000) engine.Step();
            engine.RunFrames(150);
            if (GameStateMgr::Instance()->GameMode != EGameLevelMode::Tattoo) {
                state.SkipWithError("the tattoo step was not reached");
                return;
            }
        }
        GLRenderer& renderer = window ? window->renderer() : *offscreenRenderer;
        renderer.CompileShaders(&error);
        for (auto _ : state) {
            engine.Step();
            if (window) {
                window->Pump();
                window->Present();
            } else {
                picture->Bind();
                renderer.Render(540, 960);
            }
            glFinish();
        }
        if (const char* shot = std::getenv("SALON_BENCH_SHOT"); shot && window && !window->SaveFrame(shot, &error))
            state.SkipWithError(error.c_str());
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.SetLabel(window ? "window" : "offscreen");
        GameIo::Reset();
    }
    Prefs::Close();
}
void BM_HallFrame(benchmark::State& state) { GameFrames(state, false); }
// A fixed count: repetitions must agree on it, and a frame of the game is steady enough.
BENCHMARK(BM_HallFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(150);

void BM_TattooStepFrame(benchmark::State& state) { GameFrames(state, true); }
BENCHMARK(BM_TattooStepFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(150);


struct UploadRig {
    std::unique_ptr<EglContext> context;
    std::unique_ptr<GLTextureCache> cache;
    std::string error;
    UploadRig() {
        context = EglContext::Create(&error);
        if (context) cache = std::make_unique<GLTextureCache>();
    }
};

void BM_PaintedMaskUpload(benchmark::State& state) {
    UploadRig rig;
    if (!rig.context) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    auto mask = std::make_shared<Texture2D>(kMask, kMask);
    std::vector<Color32> ink(kMask * kMask, Color32(40, 52, 120, 255));
    mask->SetPixels32(ink);
    mask->Apply();
    Brush brush;
    brush.scale = 32.0f / kMask;
    brush.strength = 0.01f;
    rig.cache->Get(mask);
    float u = 0.1f;
    for (auto _ : state) {
        ApplyStamp(mask->MutableRawPixels(), kMask, kMask, brush, {u, 0.5f}, StampMode::Erase);
        mask->MarkChanged();
        rig.cache->Get(mask);
        glFinish();
        u = u > 0.9f ? 0.1f : u + 0.01f;
    }
    state.SetBytesProcessed(state.iterations() * kMask * kMask * 4);
}
BENCHMARK(BM_PaintedMaskUpload)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareUpload512(benchmark::State& state) {
    UploadRig rig;
    if (!rig.context) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    std::vector<Color32> pixels(kMask * kMask, Color32(40, 52, 120, 255));
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kMask, kMask, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (auto _ : state) {
        pixels[static_cast<size_t>(state.iterations()) % pixels.size()].r ^= 1;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kMask, kMask, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glFinish();
    }
    glDeleteTextures(1, &id);
    state.SetBytesProcessed(state.iterations() * kMask * kMask * 4);
}
BENCHMARK(BM_BareUpload512)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
