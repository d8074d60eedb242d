// One frame of a paint step in the headless game: the wrinkle step of a shipped level, the brush
// steered round and round a spot of the face's mask while it paints, the coverage check ticking once a second (its
// pass on a worker). The reference is a frame of the same scene with the finger lifted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

#include "content/GameContent.h"
#include "content/SceneBuilder.h"
#include "game/config/CameraConfig.h"
#include "game/config/Gamelevel.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/core/Loom.h"
#include "game/tools/BeautyMaster.h"
#include "game/tools/BrushControl.h"
#include "game/tools/RoleProperty.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderTexture.h"
#include "platform/resources/Resources.h"
#include "tests/game/core/PointerPlay.h"

namespace {

// The game up to the wrinkle step of level 1, the tool in and the camera settled.
struct PaintStep {
    platform::Engine engine;
    std::shared_ptr<pointerplay::SeekingFinger> seeker = std::make_shared<pointerplay::SeekingFinger>();
    bool ready = false;
    uint64_t erasedBeforeMeasuring = 0;
    std::shared_ptr<platform::Material> mask;  // the face's material, whose wrinkle mask is painted

    // The wrinkle mask's alpha, summed: it falls while the brush erases.
    uint64_t AlphaSum() const {
        auto texture = mask ? mask->GetTexture("_WrinkleTex") : nullptr;
        uint64_t sum = 0;
        if (texture)
            for (size_t i = 0; i < texture->PixelCount(); ++i) sum += texture->RawPixels()[i].a;
        return sum;
    }

    PaintStep() {
        GameIo::Reset();
        platform::Prefs::DeleteAll();
        platform::Resources::Reset();
        platform::Resources::SetContentRoot(SALON_SOURCE_DIR "/content");
        Gamelevel::ResetLevelDic();
        CameraConfig::ResetConfigDic();
        RegisterGameContent();
        platform::Prefs::SetInt("CurrentTaskIndex", 1);
        platform::Input::AddSource(seeker);
        engine.LoadScene(kFirstScene);
        engine.RunFrames(3);
        GameStateMgr::Instance()->StartGame();
        for (int i = 0; i < 2000 && GameStateMgr::Instance()->GameMode != EGameLevelMode::Wrinkle; ++i) engine.Step();
        engine.RunFrames(170);
        BrushControl* brush = engine.FindObjectOfType<BrushControl>();
        platform::Camera* camera = platform::Camera::main();
        if (!brush || !camera || !brush->point) return;
        RoleProperty* materials = GameStateMgr::Instance()->Role->GetComponent<RoleProperty>();
        platform::Renderer* face = materials->RendererDic.at(EPartType::Face).Get();
        mask = materials->MatTypeDic.at(EPartType::Face);
        const auto& listed = GameStateMgr::Instance()->CurConfig()->wrinkleConfig.Pixel.list;
        auto texture = mask->GetTexture("_WrinkleTex");
        if (listed.empty() || !texture) return;
        // The finger steers the tip round a ring of eight points about a listed texel, over and
        // over, as a player rubbing one spot: the brush paints every frame, the step goes on.
        const glm::vec2 size(texture->width(), texture->height());
        const glm::vec2 spot = (glm::vec2(listed[listed.size() / 2]) + 0.5f) / size;
        std::vector<glm::vec2> ring;
        for (int i = 0; i < 8 * 2000; ++i) {
            const float a = static_cast<float>(i) * 0.785398f;
            ring.push_back(spot + glm::vec2(std::cos(a), std::sin(a)) * 3.0f / size);
        }
        seeker->AimAt(*face, std::move(ring));
        platform::Ref<BrushControl> tool(brush);
        seeker->tip = [tool, camera]() -> std::optional<glm::vec2> {
            if (!tool || !tool->point) return std::nullopt;
            return glm::vec2(camera->WorldToScreenPoint(tool->point->position()));
        };
        seeker->settle = 1.1f;
        seeker->Start();
        const uint64_t before = AlphaSum();
        engine.RunFrames(300);
        erasedBeforeMeasuring = before - AlphaSum();
        ready = GameStateMgr::Instance()->GameMode == EGameLevelMode::Wrinkle && brush->isDisabled;
    }
    ~PaintStep() {
        while (Loom::numThreads.load() > 0) std::this_thread::yield();
        platform::Input::RemoveSource(seeker);
    }
};

void BM_PaintStepFrame(benchmark::State& bench) {
    PaintStep game;
    if (!game.ready) {
        bench.SkipWithError("the wrinkle step with a painting brush could not be reached");
        return;
    }
    BeautyMaster* master = game.engine.FindObjectOfType<BeautyMaster>();
    const int32_t passesBefore = master->CurrentCheck() ? master->CurrentCheck()->passesStarted : 0;
    const uint64_t alphaBefore = game.AlphaSum();
    for (auto _ : bench) game.engine.Step();
    const auto& check = master->CurrentCheck();
    bench.counters["passes"] = check ? check->passesStarted - passesBefore : 0;
    // The alpha the circles erased before and during the measured frames (> 0: the brush paints).
    bench.counters["erased_first"] = static_cast<double>(game.erasedBeforeMeasuring);
    bench.counters["erased_alpha"] = static_cast<double>(alphaBefore - game.AlphaSum());
    bench.counters["cleared"] = check ? check->lastRes : -1.0f;
    bench.counters["still_in_step"] = GameStateMgr::Instance()->GameMode == EGameLevelMode::Wrinkle && check;
}

void BM_PaintStepFrameFingerUp(benchmark::State& bench) {
    PaintStep game;
    if (!game.ready) {
        bench.SkipWithError("the wrinkle step could not be reached");
        return;
    }
    game.seeker->targetCount = 0;  // the finger lifts at its next frame
    game.engine.RunFrames(2);
    for (auto _ : bench) game.engine.Step();
}

BENCHMARK(BM_PaintStepFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_PaintStepFrameFingerUp)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
