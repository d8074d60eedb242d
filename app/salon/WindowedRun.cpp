// Windowed play: a window, sound on the default device, the engine's own pacing.
#include "app/salon/WindowedRun.h"

#include <iostream>
#include <memory>

#include "app/salon/GameRun.h"
#include "app/salon/Window.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SdlAudioOutput.h"

namespace {

class WindowedDriver final : public RunDriver {
public:
    explicit WindowedDriver(const SalonOptions& o) : m_Options(o) {}

    platform::EngineOptions engineOptions() const override {
        platform::EngineOptions options;
        options.simulatedClock = false;
        return options;
    }

    bool Prepare(std::string* error) override {
        m_Window = GameWindow::Open(m_Options.width, m_Options.height, error);
        return m_Window != nullptr;
    }

    int Run(platform::Engine& engine, salon::PlaySession& session) override {
        std::string error;
        if (!m_Window->renderer().CompileShaders(&error)) {
            std::cerr << "salon: " << error << "\n";
            return 1;
        }
        if (auto output = platform::SdlAudioOutput::Open(&error)) {
            engine.GetModule<platform::AudioSystem>().SetOutput(std::move(output));
        } else {
            std::cerr << "salon: warning: " << error << "; playing in silence\n";
        }
        const int present = engine.AddSystem(platform::SystemPhase::Render, [this] { m_Window->Present(); }, 1000000);
        engine.Run([&] {
            // After the frame just run (the recording takes its clock reading and the level lines
            // are printed as levels finish), before the next.
            if (engine.frameCount() > 0) session.AfterFrame(engine);
            return m_Window->Pump() && (!m_Options.framesGiven || engine.frameCount() < m_Options.frames);
        });
        engine.RemoveSystem(present);
        int status = 0;
        if (!m_Options.screenshot.empty() && !m_Window->SaveFrame(m_Options.screenshot, &error)) {
            std::cerr << "salon: " << error << "\n";
            status = 1;
        }
        // The device stops before the engine's teardown plays anything more.
        engine.GetModule<platform::AudioSystem>().SetOutput(nullptr);
        return status;
    }

private:
    const SalonOptions& m_Options;
    std::unique_ptr<GameWindow> m_Window;
};

}  // namespace

int RunWindowed(const SalonOptions& options) {
    WindowedDriver driver(options);
    return RunGame(options, driver);
}
