// One frame of a paint step in the headless game: the wrinkle step of a shipped level, the brush
// dragged in circles over the face while it paints, the coverage check ticking once a second (its
// pass on a worker). The reference is a frame of the same scene with the finger lifted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

#include "content/GameContent.h"
#include "content/RoleTemplate.h"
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
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderTexture.h"
#include "platform/resources/Resources.h"
#include "tests/game/character/RoleFixture.h"

namespace {

// The game up to the wrinkle step of level 1, the tool in and the camera settled.
struct PaintStep {
    platform::Engine engine;
    std::shared_ptr<platform::ScriptedPointer> finger = std::make_shared<platform::ScriptedPointer>();
    bool ready = false;

    PaintStep() {
        GameIo::Reset();
        platform::Prefs::DeleteAll();
        platform::Resources::Reset();
        platform::Resources::SetContentRoot(SALON_SOURCE_DIR "/content");
        Gamelevel::ResetLevelDic();
        CameraConfig::ResetConfigDic();
        RegisterGameContent();
        if (!platform::Resources::HasTemplate(kRoleTemplatePath))
            RegisterRoleTemplate([](const std::string&, std::string*) { return rolefixture::BuildModel(); });
        platform::Prefs::SetInt("CurrentTaskIndex", 1);
        platform::Input::AddSource(finger);
        engine.LoadScene(kFirstScene);
        engine.RunFrames(3);
        GameStateMgr::Instance()->StartGame();
        for (int i = 0; i < 2000 && GameStateMgr::Instance()->GameMode != EGameLevelMode::Wrinkle; ++i) engine.Step();
        engine.RunFrames(170);
        BrushControl* brush = engine.FindObjectOfType<BrushControl>();
        platform::Camera* camera = platform::Camera::main();
        if (!brush || !camera || !brush->point) return;
        // Pressed at the tip, held past the tool's one-second wait, then circling for ten minutes.
        const glm::vec2 tip(camera->WorldToScreenPoint(brush->point->position()));
        std::vector<glm::vec2> circle;
        for (int i = 0; i <= 60000; ++i) {
            const float a = static_cast<float>(i) * 0.1f;
            circle.push_back(tip + glm::vec2(std::cos(a), std::sin(a)) * 40.0f);
        }
        finger->Press(tip).Hold(1.1f).MoveAlong(circle, 300.0f);
        engine.RunFrames(120);
        ready = GameStateMgr::Instance()->GameMode == EGameLevelMode::Wrinkle && brush->isDisabled;
    }
    ~PaintStep() {
        while (Loom::numThreads.load() > 0) std::this_thread::yield();
        platform::Input::RemoveSource(finger);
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
    for (auto _ : bench) game.engine.Step();
    const auto& check = master->CurrentCheck();
    bench.counters["passes"] = check ? check->passesStarted - passesBefore : 0;
    bench.counters["cleared"] = check ? check->lastRes : -1.0f;  // the share the circles erased
}

void BM_PaintStepFrameFingerUp(benchmark::State& bench) {
    PaintStep game;
    if (!game.ready) {
        bench.SkipWithError("the wrinkle step could not be reached");
        return;
    }
    game.finger->Clear();
    game.engine.RunFrames(2);
    for (auto _ : bench) game.engine.Step();
}

BENCHMARK(BM_PaintStepFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_PaintStepFrameFingerUp)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
