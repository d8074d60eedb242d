// SDL2 window, GLES 3 context, mouse events into the pointer input.
#include "app/salon/Window.h"

#include <algorithm>

#include <SDL.h>
#include <GLES3/gl3.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/PngCodec.h"

// Opens an SDL window with a GLES 3 context, feeds the mouse to the engine as a single finger, and
// draws the engine's picture into the window or a PNG. Pump drains the SDL events and passes
// left-button and motion events to Pointer, which converts the position with ToScreen and pushes
// it to the input. Present and SaveFrame both render into the default framebuffer. Open builds the
// object in stages, and a failure on the way leaves the destructor to release whatever exists so
// far.
std::unique_ptr<GameWindow> GameWindow::Open(int width, int height, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<GameWindow> {
        if (error) *error = why;
        return nullptr;
    };
    const char* noDisplay = "no display: no X or Wayland server to open a window on (set DISPLAY, or use --headless)";
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) return fail(noDisplay);
    // Only the display servers the environment names: a probe of the others prints to stderr.
    if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, SDL_getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
    std::unique_ptr<GameWindow> window(new GameWindow());  // from here the destructor quits the video
    // Without a display SDL falls back to drivers that show nothing; those count only when asked
    // for by name (SDL_VIDEODRIVER=offscreen, for example).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && driver == asked))
        return fail(noDisplay);
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window->m_Window = SDL_CreateWindow("Salon", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // The error text is copied into the message before the return destroys the window object,
    // whose SDL calls could replace it.
    if (!window->m_Window) return fail(std::string("no GL: the window cannot be made: ") + SDL_GetError());
    window->m_Context = SDL_GL_CreateContext(window->m_Window);
    if (!window->m_Context) return fail(std::string("no GL: no OpenGL ES 3 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window->m_Window, static_cast<SDL_GLContext>(window->m_Context));
    SDL_GL_SetSwapInterval(1);  // where the display has a vertical sync; the engine paces frames anyway
    // Made only once the context is current, since the renderer's GL objects belong to it.
    window->m_Renderer = std::make_unique<platform::GLRenderer>();
    return window;
}

// Also runs for a window that Open gave up on, so the context and the window may each be null. The
// order is renderer, context, window, then the video subsystem that Open initialised.
GameWindow::~GameWindow() {
    if (m_Context) {
        SDL_GL_MakeCurrent(m_Window, static_cast<SDL_GLContext>(m_Context));
        m_Renderer.reset();  // GL objects go while their context is current
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
    }
    if (m_Window) SDL_DestroyWindow(m_Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::vec2 GameWindow::ToScreen(glm::vec2 p, glm::ivec2 windowSize, glm::ivec2 drawableSize, int screenWidth,
                               int screenHeight) {
    // Window points to drawable pixels (they differ on high-density displays), then through the
    // picture's letterbox into the screen; pixel centres map to pixel centres.
    const glm::vec2 ratio = glm::vec2(drawableSize) / glm::max(glm::vec2(windowSize), glm::vec2(1.0f));
    // Adding 0.5 takes the centre of the window pixel before scaling: at a ratio of 2, point 99
    // becomes drawable position 199.
    const glm::vec2 d = (p + 0.5f) * ratio;
    const platform::RenderViewport v = platform::GLRenderer::Fit(drawableSize.x, drawableSize.y, screenWidth, screenHeight);
    const float sx = (d.x - static_cast<float>(v.x)) * static_cast<float>(screenWidth) / static_cast<float>(std::max(v.width, 1));
    // Window y grows downwards and screen y upwards, hence the subtraction. With a 500x1000
    // window, a 1000x2000 drawable and a 500x1000 screen filling it, point (99, 199) becomes d =
    // (199, 399), then sx = 99.5 and sy = (2000 - 399) / 2 = 800.5. The lower bound of 1 on the
    // viewport size avoids dividing by zero.
    const float sy = (static_cast<float>(drawableSize.y) - d.y - static_cast<float>(v.y)) * static_cast<float>(screenHeight) /
                     static_cast<float>(std::max(v.height, 1));
    return {std::clamp(sx, 0.0f, static_cast<float>(screenWidth - 1)), std::clamp(sy, 0.0f, static_cast<float>(screenHeight - 1))};
}

// Takes the Kind as an int because the header does not declare PointerEvent. Without a current
// engine the event is dropped.
void GameWindow::Pointer(int kind, int x, int y) {
    platform::Engine* engine = platform::Engine::TryCurrent();
    if (!engine) return;
    glm::ivec2 windowSize, drawableSize;
    // Read for each event, because the window can be resized or moved to a display of another
    // density.
    SDL_GetWindowSize(m_Window, &windowSize.x, &windowSize.y);
    SDL_GL_GetDrawableSize(m_Window, &drawableSize.x, &drawableSize.y);
    platform::PointerEvent event;
    event.kind = static_cast<platform::PointerEvent::Kind>(kind);
    event.fingerId = 0;
    event.position = ToScreen({static_cast<float>(x), static_cast<float>(y)}, windowSize, drawableSize,
                              engine->screenWidth(), engine->screenHeight());
    platform::Input::PushEvent(event);
}

// m_Held pairs each Down with one Up: a second press while held and a release without a press are
// both ignored. Moves are passed on whether or not the button is held. Once m_Open is false
// nothing here sets it back.
bool GameWindow::Pump() {
    using Kind = platform::PointerEvent::Kind;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: m_Open = false; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) m_Open = false;
                // A drag that leaves with the focus would never see its release: end it here.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_Held) {
                    int x = 0, y = 0;
                    // The focus event carries no mouse position, so it is asked for.
                    SDL_GetMouseState(&x, &y);
                    // Cleared so that a real release arriving later does not send a second Up.
                    m_Held = false;
                    Pointer(static_cast<int>(Kind::Up), x, y);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !m_Held) {
                    m_Held = true;
                    Pointer(static_cast<int>(Kind::Down), e.button.x, e.button.y);
                }
                break;
            case SDL_MOUSEMOTION: Pointer(static_cast<int>(Kind::Move), e.motion.x, e.motion.y); break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && m_Held) {
                    m_Held = false;
                    Pointer(static_cast<int>(Kind::Up), e.button.x, e.button.y);
                }
                break;
            default: break;
        }
    }
    return m_Open;
}

void GameWindow::Present() {
    int w = 0, h = 0;
    // The drawable size is in pixels, while the window size may be in larger points on
    // high-density displays.
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    // Selects the window's own framebuffer in case another one was left bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_Renderer->Render(w, h);
    SDL_GL_SwapWindow(m_Window);
}

// Renders again rather than reading the frame last shown, because the back buffer's contents are
// undefined after a swap. The picture is read back before any further swap.
bool GameWindow::SaveFrame(const std::string& file, std::string* error) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_Renderer->Render(w, h);
    platform::Engine* engine = platform::Engine::TryCurrent();
    // The same fit as the letterbox gives the rectangle to read, which leaves the bars out.
    // Without an engine the drawable's own size stands in for the screen.
    const platform::RenderViewport v = platform::GLRenderer::Fit(w, h, engine ? engine->screenWidth() : w,
                                                                 engine ? engine->screenHeight() : h);
    std::string why;
    if (!platform::SavePng(*platform::ReadBoundPicture(v.x, v.y, v.width, v.height), file, &why)) {
        if (error) *error = "cannot write the picture " + file + ": " + why;
        return false;
    }
    return true;
}
