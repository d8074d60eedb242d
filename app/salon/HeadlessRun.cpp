// A headless run: the simulated clock for a number of frames, with pictures drawn through EGL
// surfaceless when asked for.
#include "app/salon/HeadlessRun.h"

#include <iostream>
#include <memory>

#include "app/salon/GameRun.h"
#include "app/salon/Screenshot.h"

namespace {

class HeadlessDriver final : public RunDriver {
public:
    explicit HeadlessDriver(const SalonOptions& o) : m_Options(o) {}

    bool Prepare(std::string* error) override {
        if (m_Options.screenshot.empty() && m_Options.screenshotsDir.empty()) return true;
        m_Pictures = PictureTaker::Create(m_Options.width, m_Options.height, error);
        return m_Pictures != nullptr;
    }

    int Run(platform::Engine& engine) override {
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
        engine.RunFrames(m_Options.frames);
        if (steps && steps->failed()) return 1;
        if (!m_Options.screenshot.empty()) {
            std::string error;
            if (!m_Pictures->Save(m_Options.screenshot, &error)) {
                std::cerr << "salon: " << error << "\n";
                return 1;
            }
        }
        return 0;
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
