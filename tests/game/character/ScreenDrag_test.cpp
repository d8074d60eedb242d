// Dragging a tool by the finger's movement, kept inside the screen margins.
#include <gtest/gtest.h>

#include <memory>

#include "game/character/ScreenDrag.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedPointer.h"

using platform::GameObject;

namespace {

// Drives a ScreenDrag component with a scripted finger and reads the result as the tool's position
// on the screen. Each test queues presses, moves and releases on the pointer, RunScript steps the
// engine until they are used up, and OnScreen projects the tool through the main camera. OnMove
// feeds a counter, so a test can also tell that no movement was reported.
class ScreenDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetTargetFrameRate(100);
        GameObject* lens = GameObject::Create("Main Camera");
        lens->SetTag("MainCamera");
        camera = lens->AddComponent<platform::Camera>();
        tool = GameObject::Create("Tool");
        tool->transform().SetPosition({0.0f, 0.0f, 2.0f});
        drag = tool->AddComponent<ScreenDrag>();
        drag->OnMove = [this] { ++moves; };
        finger = std::make_shared<platform::ScriptedPointer>();
        platform::Input::AddSource(finger);
        engine.Step();
    }
    glm::vec3 OnScreen() const { return camera->WorldToScreenPoint(tool->transform().position()); }
    void RunScript() {
        // The cap of 1000 frames ends the loop even if the script never finishes. Two more frames
        // follow, so the last pointer state is handled before a test reads the tool.
        for (int i = 0; i < 1000 && !finger->Finished(); ++i) engine.Step();
        engine.RunFrames(2);
    }

    platform::Engine engine;
    platform::Camera* camera = nullptr;
    GameObject* tool = nullptr;
    ScreenDrag* drag = nullptr;
    std::shared_ptr<platform::ScriptedPointer> finger;
    int moves = 0;
};

TEST_F(ScreenDragTest, TheToolMovesByTheFingersMovementNotToTheFinger) {
    const glm::vec3 start = OnScreen();
    // The press is far from the tool on purpose: a tool that jumped to the finger would end at
    // (250, 1600), while the expected change is only the finger's (150, -100).
    finger->Press({100, 1700}).MoveTo({250, 1600}, 3000.0f).Hold(0.05f).Release();
    RunScript();
    const glm::vec3 now = OnScreen();
    EXPECT_NEAR(now.x - start.x, 150.0f, 0.05f);
    EXPECT_NEAR(now.y - start.y, -100.0f, 0.05f);
    EXPECT_NEAR(now.z, start.z, 1e-4f) << "the depth is kept";
    EXPECT_GT(moves, 0);
    EXPECT_FALSE(drag->isTouch);
    EXPECT_NEAR(glm::distance(drag->lastScreenPos, now), 0.0f, 0.05f);
}

TEST_F(ScreenDragTest, TheToolStaysInsideTheMargins) {
    // Four different margins, so that mixed-up sides cannot pass. On the 1080 by 1920 screen they
    // leave x from 100 to 930 and y from 250 to 1720.
    drag->LeftWigth = 100;
    drag->RightWigth = 150;
    drag->TopHeight = 200;
    drag->DownHeight = 250;
    struct Case {
        const char* name;
        glm::vec2 push;
        glm::vec2 expected;  // where the tool ends on the screen
    } cases[] = {
        {"far left and down", {-3000, -3000}, {100, 250}},
        {"far right and up", {3000, 3000}, {1080 - 150, 1920 - 200}},
        {"right, then partly back", {-600, 0}, {1080 - 150 - 600, 1920 - 200}},
    };
    // The cases build on each other, as the tool is not put back between them. The third starts at
    // x 930 and ends at 330, which holds only if the overshoot of the second push was dropped at
    // the margin.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec2 from{540, 960};
        finger->Press(from).MoveTo(from + c.push, 20000.0f).Hold(0.05f).Release();
        RunScript();
        const glm::vec3 screen = OnScreen();
        EXPECT_NEAR(screen.x, c.expected.x, 0.05f);
        EXPECT_NEAR(screen.y, c.expected.y, 0.05f);
        EXPECT_NEAR(drag->lastScreenPos.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(drag->lastScreenPos.y, c.expected.y, 1e-3f);
    }
}

TEST_F(ScreenDragTest, AFingerAlreadyDownWhenTheDragIsEnabledMovesNothingUntilItPressesAgain) {
    drag->SetEnabled(false);
    // Without a Release the script ends with the finger still down, so the later MoveTo continues
    // the same touch after the drag is enabled.
    finger->Press({500, 500}).Hold(0.05f);
    RunScript();
    drag->SetEnabled(true);
    const glm::vec3 start = OnScreen();
    finger->MoveTo({700, 700}, 5000.0f).Release();
    RunScript();
    EXPECT_EQ(moves, 0);
    EXPECT_NEAR(glm::distance(OnScreen(), start), 0.0f, 1e-3f);
}

}  // namespace
