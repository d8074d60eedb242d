// Step pictures: named by level, step and moment, taken in the frame whose event asked for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "app/salon/Screenshot.h"
#include "content/ShaderLibrary.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/PngCodec.h"

namespace fs = std::filesystem;

namespace {

// Checks the file names of step pictures and, with a real engine, the moment they are taken.
// StepPictures draws through a PictureTaker, which has to be created and to have compiled the
// registered shaders first. Once attached to an engine, it takes a posted game event as a request
// and writes the picture during the next step. In the names, the sequence number is padded to
// three digits but never cut, and a step of -1 leaves out both step and mode.
TEST(StepPictureName, LevelStepAndMoment) {
    struct Case {
        int sequence, level, step;
        const char* mode;
        const char* moment;
        const char* expected;
    } cases[] = {
        {1, 0, 0, "Tattoo", "enter", "001-level0-step0-Tattoo-enter.png"},
        {2, 0, 0, "Tattoo", "exit", "002-level0-step0-Tattoo-exit.png"},
        {12, 3, 2, "ShaveArmpits", "enter", "012-level3-step2-ShaveArmpits-enter.png"},
        {13, 3, -1, "", "end", "013-level3-end.png"},
        {1234, -1, -1, "", "end", "1234-level-1-end.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(StepPictureName(c.sequence, c.level, c.step, c.mode, c.moment), c.expected);
    }
}

TEST(StepPictures, OnePictureAtEachMomentOfTheFrameThatPostedIt) {
    std::string error;
    auto taker = PictureTaker::Create(54, 96, &error);
    // Only a missing EGL device is a reason to skip; other causes of a null taker fail on the next
    // line.
    if (!taker && error.find("no EGL device") != std::string::npos) GTEST_SKIP() << error;
    ASSERT_NE(taker, nullptr) << error;
    const char* content = std::getenv("SALON_TEST_CONTENT");
    // Shaders must be registered before CompileShaders has any to compile. SALON_TEST_CONTENT,
    // when set, takes the place of the source tree's content.
    ASSERT_GE(RegisterShaders(content ? content : SALON_SOURCE_DIR "/content"), 5);
    ASSERT_TRUE(taker->CompileShaders(&error)) << error;

    // Two levels that do not exist yet, so Ready has to create both; the last line therefore
    // removes the parent.
    const fs::path folder = fs::temp_directory_path() / ("salon-steps-" + std::to_string(::getpid())) / "inner";
    {
        platform::Engine engine;
        platform::GameObject* object = platform::GameObject::Create("Main Camera");
        object->SetTag("MainCamera");
        // Nothing else is in the scene, so the green background fills the picture and its middle
        // pixel (27, 48) can be checked below.
        object->AddComponent<platform::Camera>()->SetBackgroundColor({0.0f, 1.0f, 0.0f, 1.0f});
        StepPictures pictures(*taker, folder.string());
        ASSERT_TRUE(pictures.Ready(&error)) << error;
        pictures.Attach(engine);
        engine.Step();
        EXPECT_TRUE(pictures.written().empty());
        EventManager::PostEvent(EventKey::EnterGameMode);
        EXPECT_TRUE(pictures.written().empty()) << "taken in the render phase, not at the post";
        engine.Step();
        ASSERT_EQ(pictures.written().size(), 1u);
        EventManager::PostEvent(EventKey::ExitGameMode);
        // Two events before a single step: both pictures come from the same frame, taking the
        // count from 1 to 3.
        EventManager::PostEvent(EventKey::GameOver);
        engine.Step();
        ASSERT_EQ(pictures.written().size(), 3u);
        // No level is loaded here, so the level is -1 and the name reads "level-1", with a minus
        // sign rather than a separator.
        EXPECT_EQ(fs::path(pictures.written()[0]).filename(), "001-level-1-enter.png");
        EXPECT_EQ(fs::path(pictures.written()[2]).filename(), "003-level-1-end.png");
        auto png = platform::LoadPng(pictures.written()[1], &error);
        ASSERT_NE(png, nullptr) << error;
        EXPECT_EQ(png->width(), 54);
        EXPECT_NEAR(png->GetPixel(27, 48).g, 1.0f, 0.01f);
        EXPECT_FALSE(pictures.failed());
    }
    // Gone with its run: later posts take no picture and touch nothing.
    EventManager::PostEvent(EventKey::GameOver);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
    fs::remove_all(folder.parent_path());
}

}  // namespace
