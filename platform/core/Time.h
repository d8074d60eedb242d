// The game-facing view of the current engine's clocks (the frame loop owns them).
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace platform {

struct Time {
    // Game time in seconds: scaled, frozen while paused. Inside a physics step, the step's time.
    static float time() { return static_cast<float>(Engine::Current().time()); }
    static double timeAsDouble() { return Engine::Current().time(); }
    static float deltaTime() { return static_cast<float>(Engine::Current().deltaTime()); }
    static float unscaledDeltaTime() { return static_cast<float>(Engine::Current().unscaledDeltaTime()); }
    static float fixedDeltaTime() { return static_cast<float>(Engine::Current().fixedDeltaTime()); }
    // Real time since start-up (advances by whole frames on the simulated clock).
    static float realtimeSinceStartup() { return static_cast<float>(Engine::Current().realtimeSinceStartup()); }
    static int64_t frameCount() { return Engine::Current().frameCount(); }
    static float timeScale() { return Engine::Current().timeScale(); }
    static void SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
};

struct Application {
    static int targetFrameRate() { return Engine::Current().targetFrameRate(); }
    static void SetTargetFrameRate(int fps) { Engine::Current().SetTargetFrameRate(fps); }
    static bool isPlaying() { return Engine::TryCurrent() != nullptr; }
    static bool isPaused() { return Engine::Current().paused(); }
    // "Linux" on these builds; the game asks only whether it runs on a phone or in the editor.
    static const char* platform() { return "Linux"; }
    static bool isEditor() { return false; }
    static void Quit() { Engine::Current().Quit(); }
};

struct Screen {
    static int width() { return Engine::Current().screenWidth(); }
    static int height() { return Engine::Current().screenHeight(); }
};

}  // namespace platform
