// A headless run: the simulated clock for a number of frames, with pictures drawn through EGL
// surfaceless when asked for.
#include "app/salon/HeadlessRun.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "app/salon/GameRun.h"
#include "app/salon/Screenshot.h"
#include "game/core/Loom.h"

namespace {

// On the simulated clock a frame takes no time: the coverage check's worker pass is waited for
// before the next frame, so its hand-back lands in the same frame in every run (deterministic
// output), however busy the machine. The bound only keeps a stuck worker from hanging the run.
void SettleWorkers() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Loom::numThreads.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

class HeadlessDriver final : public RunDriver {
public:
    explicit HeadlessDriver(const SalonOptions& o) : m_Options(o) {}

    bool Prepare(std::string* error) override {
        if (m_Options.screenshot.empty() && m_Options.screenshotsDir.empty()) return true;
        m_Pictures = PictureTaker::Create(m_Options.width, m_Options.height, error);
        return m_Pictures != nullptr;
    }

    int Run(platform::Engine& engine, salon::PlaySession& session) override {
        std::unique_ptr<StepPictures> steps;
        if (m_Pictures) {
            std::string error;
            if (!m_Pictures->CompileShaders(&error)) {
                std::cerr << "salon: " << error << "\n";
                return 1;
            }
            if (!m_Options.screenshotsDir.empty()) {
                steps = std::make_unique<StepPictures>(*m_Pictures, m_Options.screenshotsDir);
                if (!steps->Ready(&error)) {
                    std::cerr << "salon: " << error << "\n";
                    return 1;
                }
                steps->Attach(engine);
            }
        }
        // A run the player or a replay plays lasts until it is over; --frames then only bounds it.
        const bool bounded = !session.playsItself() || m_Options.framesGiven;
        std::optional<int> over;
        while (!over && !engine.QuitRequested() && (!bounded || engine.frameCount() < m_Options.frames)) {
            engine.Step();
            SettleWorkers();
            over = session.AfterFrame(engine);
        }
        if (!over && session.playsItself()) {
            std::cerr << "salon: " << session.Where() << ": the run reached its limit of " << m_Options.frames
                      << " frames first\n";
            over = 1;
        }
        if (steps && steps->failed()) return 1;
        if (!m_Options.screenshot.empty()) {
            std::string error;
            if (!m_Pictures->Save(m_Options.screenshot, &error)) {
                std::cerr << "salon: " << error << "\n";
                return 1;
            }
        }
        return over.value_or(0);
    }

private:
    const SalonOptions& m_Options;
    std::unique_ptr<PictureTaker> m_Pictures;
};

}  // namespace

int RunHeadless(const SalonOptions& options) {
    HeadlessDriver driver(options);
    return RunGame(options, driver);
}
