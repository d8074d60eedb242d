// The game's window: an SDL2 window with an OpenGL ES 3 context, the mouse as the primary pointer,
// and each frame drawn letterboxed into it (the game's screen keeps its portrait shape).
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/gl/GLFramebuffer.h"
#include "platform/gl/GLRenderer.h"

struct SDL_Window;

class GameWindow {
public:
    // Opens a resizable window of `width` x `height` pixels. Null when there is no display or no
    // GLES 3 context can be made there, with the reason ("no display: ...", "no GL: ...").
    static std::unique_ptr<GameWindow> Open(int width, int height, std::string* error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Handles the window's pending events: the left button and the mouse's moves reach the
    // pointer input (platform::Input) in the game's screen pixels. False once the window is closed.
    bool Pump();
    bool open() const { return m_Open; }

    // Draws one picture of the current engine and shows it.
    void Present();
    // Draws the current engine and writes that picture (the game's screen without the bars) as PNG.
    bool SaveFrame(const std::string& file, std::string* error);

    // A point of the window (pixels from the top-left) in the game's screen (pixels from the
    // bottom-left of `screenWidth` x `screenHeight`), through the letterboxed picture; points on the
    // bars are clamped to the screen's edge.
    static glm::vec2 ToScreen(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize, int screenWidth,
                              int screenHeight);

    SDL_Window* handle() const { return m_Window; }
    platform::GLRenderer& renderer() { return *m_Renderer; }

private:
    GameWindow() = default;
    void Pointer(int kind, int x, int y);

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;  // SDL_GLContext
    std::unique_ptr<platform::GLRenderer> m_Renderer;
    bool m_Open = true;
    bool m_Held = false;
};
