// Pictures of a headless run: the renderer on an EGL surfaceless context drawing into an offscreen
// picture, and the step pictures taken at each step's entry and exit and at the end panel.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Engine;
class EglContext;
class GLFramebuffer;
class GLRenderer;
}  // namespace platform

class PictureTaker {
public:
    // Null when no GL can be had, with the reason in `error` ("cannot draw pictures: ...").
    static std::unique_ptr<PictureTaker> Create(int width, int height, std::string* error);
    ~PictureTaker();

    // Compiles the registered shaders; false names the first that does not compile and its file.
    bool CompileShaders(std::string* error);
    // Draws the current engine now and writes it as PNG (folders made as needed).
    bool Save(const std::string& file, std::string* error);

private:
    PictureTaker() = default;
    std::unique_ptr<platform::EglContext> m_Context;
    std::unique_ptr<platform::GLRenderer> m_Renderer;
    std::unique_ptr<platform::GLFramebuffer> m_Picture;
    int m_Width = 0, m_Height = 0;
};

// "007-level2-step1-Tattoo-enter.png": the run's picture count (so files sort in the order they
// were taken and a level played twice keeps both), the level index, the step index and its mode,
// and the moment ("enter", "exit"); the end panel is "009-level2-end.png".
std::string StepPictureName(int sequence, int level, int step, std::string_view mode, std::string_view moment);

// Listens for "EnterGameMode", "ExitGameMode" and "GameOver" and takes a picture in the render phase
// of the frame that posted it. Lives inside one engine run (Attach, then destroyed before the engine).
class StepPictures {
public:
    StepPictures(PictureTaker& taker, std::string folder);
    ~StepPictures();
    StepPictures(const StepPictures&) = delete;
    StepPictures& operator=(const StepPictures&) = delete;

    // Makes the folder; false with the reason when it cannot be made.
    bool Ready(std::string* error);
    void Attach(platform::Engine& engine);

    const std::vector<std::string>& written() const { return m_Written; }
    // A picture could not be written (reported on standard error as it happened).
    bool failed() const { return m_Failed; }

private:
    void Note(std::string_view moment);
    void TakePending();

    PictureTaker& m_Taker;
    std::string m_Folder;
    std::vector<std::string> m_Pending;
    std::vector<std::string> m_Written;
    platform::Engine* m_Engine = nullptr;
    int m_System = 0;
    int m_Sequence = 0;
    bool m_Failed = false;
};
