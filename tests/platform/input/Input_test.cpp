// Pointer sampling and the scripted finger: per-frame press, hold and release, movement, timing,
// multi-touch and the same state for every component within a frame.
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/ScriptedPointer.h"

namespace platform {
namespace {

// What the pointer looked like in one frame, as a compact string: "D" down, "H" held, "U" up, "-" none.
std::string Flags() {
    std::string s;
    if (Input::GetPointerDown()) s += 'D';
    if (Input::GetPointer()) s += 'H';
    if (Input::GetPointerUp()) s += 'U';
    return s.empty() ? "-" : s;
}

class InputTest : public ::testing::Test {
protected:
    InputTest() {
        engine.SetTargetFrameRate(100);
        Input::Install();
    }
    std::shared_ptr<ScriptedPointer> Finger(int id = 0) {
        auto f = std::make_shared<ScriptedPointer>(id);
        Input::AddSource(f);
        return f;
    }
    // Runs `frames` frames and returns the pointer flags of each.
    std::vector<std::string> Run(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            engine.Step();
            out.push_back(Flags());
        }
        return out;
    }
    Engine engine;
};

using Frames = std::vector<std::string>;

TEST_F(InputTest, PressHoldReleaseEachShowForTheirFrames) {
    // Each step begins in the frame the one before it ended: the release comes two frames after the press.
    Finger()->Press({100, 200}).HoldFrames(2).Release();
    EXPECT_EQ(Run(5), (Frames{"DH", "H", "U", "-", "-"}));
    EXPECT_EQ(Input::pointerPosition(), glm::vec3(100, 200, 0)) << "the position stays after release";
}

TEST_F(InputTest, ATapWithinOneFrameIsStillSeenAsPressThenRelease) {
    Finger()->Press({10, 10}).Release().Press({20, 20}).Release();
    EXPECT_EQ(Run(5), (Frames{"DH", "U", "DH", "U", "-"}));
}

TEST_F(InputTest, AnotherFingerPressingAsThePointerLiftsBecomesTheNextPress) {
    Input::SetMultiTouchEnabled(false);
    Finger(0)->Press({1, 1}).HoldFrames(2).Release();
    Finger(1)->HoldFrames(2).Press({5, 5}).HoldFrames(2).Release();
    // Finger 1 goes down in frame 3, as finger 0 lifts: the pointer shows that press in frame 4.
    EXPECT_EQ(Run(6), (Frames{"DH", "H", "U", "DH", "U", "-"}));
    EXPECT_EQ(Input::pointerPosition(), glm::vec3(5, 5, 0));
}

TEST_F(InputTest, PushedEventsFromTheWindowPump) {
    Input::PushEvent({PointerEvent::Kind::Move, 0, {5, 6}});
    engine.Step();
    EXPECT_EQ(Flags(), "-");
    EXPECT_EQ(Input::pointerPosition(), glm::vec3(5, 6, 0)) << "hovering moves the pointer";
    Input::PushEvent({PointerEvent::Kind::Down, 0, {7, 8}});
    Input::PushEvent({PointerEvent::Kind::Move, 0, {9, 8}});
    engine.Step();
    EXPECT_EQ(Flags(), "DH");
    EXPECT_EQ(Input::pointerPosition(), glm::vec3(9, 8, 0));
    Input::PushEvent({PointerEvent::Kind::Cancel, 0, {9, 8}});
    engine.Step();
    EXPECT_EQ(Flags(), "U");
}

TEST_F(InputTest, MovesAlongAPathAtTheGivenSpeed) {
    // 100 px/s at 100 fps: one pixel per frame, around the corner of an L.
    auto f = Finger();
    f->Press({0, 0}).MoveAlong({{3, 0}, {3, 4}}, 100.0f).Release();
    std::vector<glm::vec3> seen;
    std::vector<glm::vec2> deltas;
    Frames flags;
    for (int i = 0; i < 9; ++i) {
        engine.Step();
        seen.push_back(Input::pointerPosition());
        deltas.push_back(Input::pointerDelta());
        flags.push_back(Flags());
    }
    const std::vector<glm::vec3> expected = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0},
                                             {3, 2, 0}, {3, 3, 0}, {3, 4, 0}, {3, 4, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(seen[i].x, expected[i].x, 1e-3f);
        EXPECT_NEAR(seen[i].y, expected[i].y, 1e-3f);
    }
    EXPECT_EQ(deltas[0], glm::vec2(0.0f)) << "no delta in the press frame";
    EXPECT_NEAR(deltas[4].y, 1.0f, 1e-3f);
    // The path is 7 px long: it ends on the 8th frame, and the release follows in that frame.
    EXPECT_EQ(flags, (Frames{"DH", "H", "H", "H", "H", "H", "H", "U", "-"}));
    EXPECT_TRUE(f->Finished());
}

TEST_F(InputTest, StepsWaitForTimesAndFrames) {
    auto f = Finger();
    f->At(0.05).Press({1, 1}).Hold(0.03f).Release().AtFrame(12).Press({2, 2}).Release();
    Frames frames = Run(14);
    // Real time is 0.01 per frame: the press lands on frame 5 (t = 0.05), the hold ends on frame 8.
    EXPECT_EQ(frames, (Frames{"-", "-", "-", "-", "DH", "H", "H", "U", "-", "-", "-", "DH", "U", "-"}));
}

TEST_F(InputTest, ClearingAScriptLiftsTheFinger) {
    auto f = Finger();
    f->Press({1, 1}).Hold(5.0f).Release().Press({9, 9});
    engine.RunFrames(3);
    f->Clear();
    EXPECT_EQ(Run(3), (Frames{"U", "-", "-"}));
    EXPECT_TRUE(f->Finished());
    f->Clear();  // nothing down: nothing to lift
    EXPECT_TRUE(f->Finished());
}

TEST_F(InputTest, HoldCountsRealTimeSoAPausedGameDoesNotStallTheFinger) {
    engine.SetTimeScale(0.0f);
    Finger()->Press({1, 1}).Hold(0.02f).Release();
    EXPECT_EQ(Run(4), (Frames{"DH", "H", "U", "-"}));
}

TEST_F(InputTest, MultiTouchOffCountsOnlyTheFirstFinger) {
    Input::SetMultiTouchEnabled(false);
    Finger(0)->Press({10, 10}).HoldFrames(3).Release();
    Finger(1)->HoldFrames(1).Press({50, 50}).HoldFrames(4).Release();
    engine.Step();
    EXPECT_EQ(Input::touchCount(), 1);
    engine.Step();
    EXPECT_EQ(Input::touchCount(), 1) << "the second finger is ignored";
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    engine.RunFrames(2);
    EXPECT_EQ(Flags(), "U");
    engine.Step();
    EXPECT_EQ(Input::touchCount(), 0) << "still ignored after the first lifts, until it lifts itself";
    EXPECT_EQ(Flags(), "-");
}

TEST_F(InputTest, MultiTouchOnListsEveryFingerWithItsPhase) {
    ASSERT_TRUE(Input::multiTouchEnabled());
    Finger(0)->Press({10, 10}).HoldFrames(1).MoveTo({20, 10}, 0.0f).HoldFrames(2).Release();
    Finger(3)->HoldFrames(1).Press({50, 50}).HoldFrames(5).Release();
    engine.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    engine.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(10, 0));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 3);
    engine.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    engine.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Flags(), "U") << "the primary pointer follows the first finger";
    engine.Step();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Flags(), "-") << "a finger already held does not become a new press";
}

// Reads the pointer in Update and LateUpdate of two components.
class Reader : public Component {
public:
    std::vector<std::string>* log;
    void Update() override { log->push_back(name() + ".U:" + Flags()); }
    void LateUpdate() override { log->push_back(name() + ".L:" + Flags()); }
};

TEST_F(InputTest, EveryComponentSeesTheSameStateWithinAFrame) {
    std::vector<std::string> log;
    for (const char* n : {"a", "b"}) GameObject::Create(n)->AddComponent<Reader>()->log = &log;
    Finger()->Press({1, 1}).Release();
    engine.RunFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a.U:DH", "b.U:DH", "a.L:DH", "b.L:DH", "a.U:U", "b.U:U", "a.L:U",
                                             "b.L:U"}));
}

TEST_F(InputTest, EachEngineHasItsOwnPointer) {
    Finger()->Press({1, 1});
    engine.Step();
    EXPECT_TRUE(Input::GetPointer());
    {
        Engine other;
        other.Step();
        EXPECT_FALSE(Input::GetPointer());
    }
    EXPECT_TRUE(Input::GetPointer());
    Input::Reset();
    EXPECT_FALSE(Input::GetPointer());
}

}  // namespace
}  // namespace platform
