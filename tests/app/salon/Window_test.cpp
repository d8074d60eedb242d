// The game's window under a real X server: window points map to the game's screen through the
// letterbox, a mouse drag reaches the game as the primary pointer, closing ends the pump, and a
// presented frame is the game's picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <SDL.h>
#include <unistd.h>

#include "app/salon/Window.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/PngCodec.h"

namespace {

// Checks the letterbox mapping as plain arithmetic first, then drives a real SDL window. In the
// window tests, events wait in SDL's queue until Pump takes them, and Engine::Step turns them into
// that frame's pointer state, so Pump comes before Step. Expected positions come from the same
// ToScreen that the first test pins down. It takes the centre of a window point and flips y: at
// scale 2, point (0, 0) gives x = 0.5 * 2 = 1 and y = 1920 - 1 = 1919.
TEST(GameWindow, WindowPointsMapToTheScreenThroughTheLetterbox) {
    struct Case {
        const char* name;
        glm::vec2 point;
        glm::ivec2 window, drawable;
        // In pixels of a 1080 by 1920 screen with y upwards. In the wide window the picture is 540
        // points wide with a bar of 270 on either side, so x = (270.5 - 270) * 2 = 1, while point
        // 10 lands at a negative x and is clamped to 0.
        glm::vec2 expected;
    } cases[] = {
        {"top-left pixel", {0, 0}, {540, 960}, {540, 960}, {1, 1919}},
        {"bottom-right pixel", {539, 959}, {540, 960}, {540, 960}, {1079, 1}},
        {"centre", {270, 480}, {540, 960}, {540, 960}, {541, 959}},
        {"a window twice as dense", {0, 0}, {540, 960}, {1080, 1920}, {1, 1919}},
        {"a wide window: bars at the sides", {270, 480}, {1080, 960}, {1080, 960}, {1, 959}},
        {"on the left bar: clamped", {10, 480}, {1080, 960}, {1080, 960}, {0, 959}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec2 s = GameWindow::ToScreen(c.point, c.window, c.drawable, 1080, 1920);
        EXPECT_NEAR(s.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(s.y, c.expected.y, 1e-3f);
    }
}

class GameWindowTest : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the bodies use the
    // window without a null check.
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server (the test runs under xvfb-run)";
        std::string error;
        window = GameWindow::Open(540, 960, &error);
        ASSERT_NE(window, nullptr) << error;
        platform::Input::Install();
    }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window->handle());
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = SDL_GetWindowID(window->handle());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    glm::vec2 Expected(int x, int y) const {
        return GameWindow::ToScreen({static_cast<float>(x), static_cast<float>(y)}, {540, 960}, {540, 960}, 1080, 1920);
    }

    platform::Engine engine;
    std::unique_ptr<GameWindow> window;
};

// The moves are the X server's own (the real pointer is warped there); the button is pushed into
// the window's event queue, as X would deliver it. The server answers on its own time: wait for the
// move to arrive, with a bound a busy machine meets.
TEST_F(GameWindowTest, AMouseDragReachesTheGameAsThePrimaryPointer) {
    auto moveTo = [&](int x, int y) {
        SDL_WarpMouseInWindow(window->handle(), x, y);
        // Up to 2000 rounds with 5 ms of sleep, so roughly 10 s before giving up. The position is
        // tested again after the step so that an arrived move costs no further sleep.
        for (int i = 0; i < 2000 && glm::vec2(platform::Input::pointerPosition()) != Expected(x, y); ++i) {
            window->Pump();
            engine.Step();
            if (glm::vec2(platform::Input::pointerPosition()) != Expected(x, y)) SDL_Delay(5);
        }
        return glm::vec2(platform::Input::pointerPosition()) == Expected(x, y);
    };
    ASSERT_TRUE(moveTo(100, 200));
    EXPECT_FALSE(platform::Input::GetPointer()) << "a hovering mouse is not pressed";

    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    ASSERT_TRUE(window->Pump());
    engine.Step();
    // Holds for the frame of the press. The next moveTo steps at least once, because the pointer
    // still stands at the old point, and the flag must be false by then.
    EXPECT_TRUE(platform::Input::GetPointerDown());
    EXPECT_EQ(glm::vec2(platform::Input::pointerPosition()), Expected(100, 200));

    ASSERT_TRUE(moveTo(300, 600));
    EXPECT_TRUE(platform::Input::GetPointer()) << "dragging";
    EXPECT_FALSE(platform::Input::GetPointerDown());

    Mouse(SDL_MOUSEBUTTONUP, 300, 600);
    window->Pump();
    engine.Step();
    EXPECT_TRUE(platform::Input::GetPointerUp());
    EXPECT_EQ(glm::vec2(platform::Input::pointerPosition()), Expected(300, 600));
    engine.Step();
    EXPECT_FALSE(platform::Input::GetPointer());
}

TEST_F(GameWindowTest, ClosingTheWindowEndsThePump) {
    EXPECT_TRUE(window->Pump());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The call that takes SDL_QUIT from the queue already returns false, and open() changes with
    // it.
    EXPECT_FALSE(window->Pump());
    EXPECT_FALSE(window->open());
}

TEST_F(GameWindowTest, APresentedFrameIsTheGamesPicture) {
    platform::GameObject* object = platform::GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    // Nothing else is in the scene, so the background colour fills the picture and the centre
    // pixel can stand for all of it.
    object->AddComponent<platform::Camera>()->SetBackgroundColor({1.0f, 0.5f, 0.0f, 1.0f});
    window->Present();
    const std::string file = (std::filesystem::temp_directory_path() / ("salon-window-" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    ASSERT_TRUE(window->SaveFrame(file, &error)) << error;
    auto picture = platform::LoadPng(file, &error);
    // Removed before the assertion, so a picture that fails to decode leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_NE(picture, nullptr) << error;
    EXPECT_EQ(picture->width(), 540);
    EXPECT_EQ(picture->height(), 960);
    const glm::vec4 c = picture->GetPixel(270, 480);
    // An eight-bit channel cannot hold 0.5 exactly: its neighbours are 127/255 = 0.498 and 128/255
    // = 0.502, both inside the tolerance.
    EXPECT_NEAR(c.r, 1.0f, 0.01f);
    EXPECT_NEAR(c.g, 0.5f, 0.01f);
    EXPECT_NEAR(c.b, 0.0f, 0.01f);
}

}  // namespace
