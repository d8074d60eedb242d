// Tweens on the simulated clock: timing, callbacks, kill versus complete, loops, from-tweens,
// relative ends, targets, pause, unscaled time, rotations, punches and shakes.
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

// Runs tweens on a simulated clock with 0.01 s frames, so a duration is simply a number of frames
// and results can be computed by hand. A tween reads its start through a getter and writes through
// a setter, or works on an object's property; the returned handle sets options and is queried
// later. Tweens belong to the engine that is current when they are made, and their time passes in
// Step and RunFrames. The fixture holds one engine and one float, which many tests animate in
// turn, so leftover tweens on it must be ended before the next case.
class TweenTest : public ::testing::Test {
protected:
    TweenTest() { engine.SetTargetFrameRate(100); }  // 0.01 s frames, as the game runs

    // A float tween of `value` (Linear unless the test sets another easing).
    Tween Float(float end, float duration) {
        // Both lambdas reach the fixture's field, so a second tween starts from whatever value the
        // first one left.
        return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
    Transform& Object(const char* name = "Obj") { return GameObject::Create(name)->transform(); }

    Engine engine;
    float value = 0.0f;
};

// A failure is reported at these lines and not at the caller's, so look at the test name to find
// the case.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TweenTest, RunsForItsDurationCountedFromWhenItWasMade) {
    int completes = 0;
    Tween t = Float(10.0f, 1.0f).OnComplete([&] { ++completes; });
    EXPECT_TRUE(t.IsPlaying());
    engine.RunFrames(50);
    EXPECT_NEAR(value, 5.0f, 1e-3f);
    // 99 frames in all: summing 0.01 in floating point must not end the tween a frame early.
    engine.RunFrames(49);
    EXPECT_NEAR(value, 9.9f, 1e-3f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completes, 0);
    engine.Step();  // the 100th frame: exactly one second
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(completes, 1);
    // The tween has left the active list, yet its handle still answers that it completed.
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    engine.RunFrames(5);
    EXPECT_EQ(completes, 1);
}

// Makes a tween during its Update, in a chosen frame.
class MakesTweenInUpdate : public Component {
public:
    float* value = nullptr;
    int64_t frame = 0;
    Tween made;
    void Update() override {
        // Update runs in each frame; the comparison lets it make a single tween, in the chosen
        // one.
        if (Time::frameCount() != frame) return;
        // The pointer is copied to a local so that the lambdas hold the float's address and not
        // the component.
        float* v = value;
        made = Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f).SetEase(Ease::Linear);
    }
};

TEST_F(TweenTest, ATweenMadeDuringUpdateAlsoTakesExactlyItsDuration) {
    auto* c = GameObject::Create("Maker")->AddComponent<MakesTweenInUpdate>();
    c->value = &value;
    c->frame = 3;
    engine.RunFrames(3);
    // The tween was made during frame 3, whose own 0.01 s must not count toward it.
    EXPECT_FLOAT_EQ(value, 0.0f) << "no time has passed since it was made";
    // 0.49 s of the 0.5 s; the Step after this is the 50th frame.
    engine.RunFrames(49);
    EXPECT_TRUE(c->made.IsActive());
    engine.Step();
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_FALSE(c->made.IsActive());
}

TEST_F(TweenTest, CallbacksInOrderAndDelayReadsTheStartLate) {
    std::vector<std::string> log;
    value = 1.0f;
    // The delay takes 5 frames and the run 10, so it starts in frame 5 and completes in frame 15.
    // The starting frame also sends an update, which makes 11.
    Tween t = Float(3.0f, 0.1f)
                  .SetDelay(0.05f)
                  .OnStart([&] { log.push_back("start@" + std::to_string(Time::frameCount()) + "=" + std::to_string(value)); })
                  .OnUpdate([&] { log.push_back("update"); })
                  .OnComplete([&] { log.push_back("complete@" + std::to_string(Time::frameCount())); });
    engine.RunFrames(4);
    value = 2.0f;  // changed during the delay: the tween starts from here
    EXPECT_TRUE(t.IsPlaying()) << "playing while it waits out its delay";
    engine.RunFrames(20);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "start@5=2.000000");
    EXPECT_EQ(log.back(), "complete@15");
    EXPECT_EQ(std::count(log.begin(), log.end(), "update"), 11) << "frames 5 to 15";
    EXPECT_FLOAT_EQ(value, 3.0f);
    // Delay() gives the delay that was set, not what is left of it.
    EXPECT_FLOAT_EQ(t.Delay(), 0.05f);
}

TEST_F(TweenTest, KillStopsWhereItIsCompleteJumpsToTheEnd) {
    int completes = 0, kills = 0;
    Tween a = Float(10.0f, 1.0f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    engine.RunFrames(30);
    // A plain kill leaves the value where 30 of 100 frames brought it and runs OnKill without
    // OnComplete.
    a.Kill();
    EXPECT_NEAR(value, 3.0f, 1e-3f);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(a.IsComplete());
    engine.RunFrames(10);
    EXPECT_NEAR(value, 3.0f, 1e-3f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    a.Kill(true);  // already dead: nothing
    EXPECT_EQ(completes, 0);

    Tween b = Float(20.0f, 1.0f).SetDelay(2.0f).OnComplete([&] { ++completes; });
    engine.RunFrames(3);
    // Only 3 of the 200 delay frames have passed; the value jumps from 3 to 20 inside the call.
    b.Kill(true);  // completes even before its delay ended
    EXPECT_FLOAT_EQ(value, 20.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(b.IsComplete());

    Tween c = Float(0.0f, 1.0f).OnComplete([&] { ++completes; });
    // Complete() needs no frame either: the end value is in place when it returns.
    c.Complete();
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, LoopKinds) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<float> atHalves;  // value every 0.5 s (tween 0 -> 1 over 1 s)
        int steps;
    };
    // Yoyo ends where it began after an even number of loops and at the far end after an odd one.
    // Incremental starts each loop where the last one ended, so two loops reach 2. The last loop
    // of Restart stays at 1 instead of jumping back, and the extra final entries check that the
    // value then holds.
    const Case cases[] = {
        {"restart", 3, LoopType::Restart, {0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f}, 3},
        {"yoyo", 2, LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f}, 2},
        {"yoyo odd", 3, LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f}, 3},
        {"incremental", 2, LoopType::Incremental, {0.5f, 1.0f, 1.5f, 2.0f, 2.0f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0.0f;
        int steps = 0, completes = 0;
        Tween t = Float(1.0f, 1.0f)
                      .SetLoops(c.loops, c.type)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { ++completes; });
        for (size_t i = 0; i < c.atHalves.size(); ++i) {
            engine.RunFrames(50);
            SCOPED_TRACE("after " + std::to_string((i + 1) * 0.5) + " s");
            // Exactly on a loop boundary Restart shows the start of the next loop.
            EXPECT_NEAR(value, c.atHalves[i], 1e-3f);
        }
        EXPECT_EQ(steps, c.steps);
        // OnStepComplete fires once per loop, the last included; OnComplete fires once for the
        // whole tween.
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(t.CompletedLoops(), c.loops);
    }
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
    int steps = 0;
    Tween t = Float(1.0f, 0.1f).SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] { ++steps; });
    EXPECT_EQ(t.Loops(), -1);
    // 1000 frames are 10 s, which is 100 loops of 0.1 s.
    engine.RunFrames(1000);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(steps, 100);
    // An endless tween has no last loop, but completing it by hand still marks it complete and
    // ends it.
    t.Kill(true);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsActive());
    // A default handle refers to no tween and reports 0 loops.
    EXPECT_EQ(Tween().Loops(), 0);
    EXPECT_EQ(Float(1.0f, 1.0f).SetLoops(0).Loops(), 1) << "0 loops means one pass";
}

TEST_F(TweenTest, FromTweensJumpAtOnceAndReturn) {
    Transform& t = Object();
    t.SetLocalScale(glm::vec3(1.0f));
    // Relative from: +1.25 on a scale of 1 starts at 2.25 and shrinks back to 1.
    Tween s = Tweens::Scale(t, 1.25f, 0.5f).From(true).SetEase(Ease::Linear);
    // Checked before any frame: From itself writes the starting value.
    ExpectNear(t.localScale(), glm::vec3(2.25f));
    // Halfway through, half of the 1.25 is gone: 2.25 - 0.625 = 1.625.
    engine.RunFrames(25);
    ExpectNear(t.localScale(), glm::vec3(1.625f), 1e-3f);
    engine.RunFrames(25);
    ExpectNear(t.localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(s.IsComplete());

    value = 4.0f;
    // Without true the 10 is an absolute start, and the value held before the call, 4, becomes the
    // end.
    Float(10.0f, 1.0f).From();
    EXPECT_FLOAT_EQ(value, 10.0f);
    engine.RunFrames(100);
    EXPECT_FLOAT_EQ(value, 4.0f);
}

TEST_F(TweenTest, RelativeEndIsAddedToTheStartReadAtStart) {
    Transform& t = Object();
    t.SetPosition({1, 2, 3});
    // The start is read when the delay ends in frame 10, so the end is (5, 5, 5) + (0, 0, 1).
    // Reading it at creation would give (1, 2, 4).
    Tweens::Move(t, {0, 0, 1}, 0.2f).SetRelative().SetDelay(0.1f);
    engine.RunFrames(5);
    t.SetPosition({5, 5, 5});  // still in the delay
    engine.RunFrames(30);
    ExpectNear(t.position(), {5, 5, 6});
}

TEST_F(TweenTest, TweensDieWithTheirTargetAndByTarget) {
    Transform& a = Object("A");
    Transform& b = Object("B");
    int completes = 0;
    Tweens::LocalMove(a, {10, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
    Tweens::Scale(a, 3.0f, 1.0f);
    Tween bMove = Tweens::LocalMoveX(b, 10.0f, 1.0f);
    Tween bScale = Tweens::Scale(b, 2.0f, 1.0f).SetEase(Ease::Linear);
    EXPECT_TRUE(Tweens::IsTweening(&a));
    engine.RunFrames(10);
    GameObject::Destroy(&a.gameObject());
    engine.Step();  // destruction takes effect at the end of this frame
    engine.Step();
    EXPECT_EQ(Tweens::ActiveCount(), 2) << "a's tweens are gone, without completing";
    EXPECT_EQ(completes, 0);

    // Returns how many tweens it ended, here the move and the scale; true sends both to their end
    // values first.
    EXPECT_EQ(Tweens::Kill(b, true), 2);
    EXPECT_FLOAT_EQ(b.localPosition().x, 10.0f);
    ExpectNear(b.localScale(), glm::vec3(2.0f));
    EXPECT_FALSE(bMove.IsActive());
    EXPECT_FALSE(bScale.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(&b));
    EXPECT_EQ(Tweens::Kill(b), 0);

    // A generic tween tied to an object dies with it too, and a linked one as well.
    GameObject* holder = GameObject::Create("Holder");
    // Both tweens write the same float, which does not matter here: the test looks at whether they
    // live, not at the value.
    Tween tied = Float(5.0f, 1.0f).SetTarget(*holder);
    Tween linked = Float(5.0f, 1.0f).SetLink(*holder);
    GameObject::Destroy(holder);
    engine.RunFrames(2);
    EXPECT_FALSE(tied.IsActive());
    EXPECT_FALSE(linked.IsActive());
    // Ending with the target does not count as completing.
    EXPECT_FALSE(tied.IsComplete());
}

TEST_F(TweenTest, PausedTweensHoldStillUntilPlayed) {
    Tween t = Float(1.0f, 1.0f);
    // A paused tween stays active but is not counted as playing.
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsActive());
    engine.RunFrames(30);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(Tweens::PlayingCount(), 0);
    t.PlayForward();
    EXPECT_TRUE(t.IsPlaying());
    // The 30 paused frames are not made up for, so 30 played frames give 0.3.
    engine.RunFrames(30);
    EXPECT_NEAR(value, 0.3f, 1e-3f);
    t.TogglePause();
    engine.RunFrames(30);
    EXPECT_NEAR(value, 0.3f, 1e-3f);
    t.Play();
    // 30 played frames earlier plus these 70 make the full second.
    engine.RunFrames(70);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTimeScaleAndPause) {
    float scaled = 0.0f;
    Tween game = Tweens::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tween real = Float(1.0f, 1.0f).SetUpdate(true);
    // Applies to tweens that already exist: 50 frames advance the scaled one by 0.25 s and the
    // unscaled one by 0.5 s.
    engine.SetTimeScale(0.5f);
    engine.RunFrames(50);
    EXPECT_NEAR(scaled, 0.25f, 1e-3f);
    EXPECT_NEAR(value, 0.5f, 1e-3f);
    // Frames go on while paused; the scaled tween gets no time from them, the unscaled one gets
    // its remaining 0.5 s and finishes.
    engine.SetPaused(true);
    engine.RunFrames(50);
    EXPECT_NEAR(scaled, 0.25f, 1e-3f);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_TRUE(game.IsActive());
    EXPECT_FALSE(real.IsActive());
}

TEST_F(TweenTest, EasingAndCustomCurves) {
    Float(1.0f, 1.0f).SetEase(Ease::InQuad);
    engine.RunFrames(50);
    EXPECT_NEAR(value, 0.25f, 1e-3f);
    // The tween is only half done and would go on writing the same float during the next case.
    Tweens::KillAll();

    value = 0.0f;
    Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);  // default: OutQuad
    engine.RunFrames(50);
    // OutQuad at the halfway point is 1 - 0.5^2 = 0.75.
    EXPECT_NEAR(value, 0.75f, 1e-3f);
    Tweens::KillAll();

    // A curve spanning 0..2 s of its own time: progress follows it scaled to the tween.
    value = 0.0f;
    Float(10.0f, 1.0f).SetEase(AnimationCurve::Linear(0, 0, 2, 1));
    // A quarter of the tween is 0.5 s on the curve's own axis, where its value is 0.25; times 10
    // that is 2.5.
    engine.RunFrames(25);
    EXPECT_NEAR(value, 2.5f, 1e-3f);
    Tweens::KillAll();

    value = 0.0f;
    Float(10.0f, 1.0f).SetEase([](float t) { return t * t * t; });
    engine.RunFrames(50);
    // 0.5^3 is 0.125, times 10.
    EXPECT_NEAR(value, 1.25f, 1e-3f);
}

TEST_F(TweenTest, IntegersRoundAndColoursKeepTheirChannels) {
    int counter = 0;
    std::vector<int> seen;
    Tweens::To([&] { return counter; }, [&](int v) { counter = v; seen.push_back(v); }, 100, 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f);
    engine.RunFrames(50);
    EXPECT_EQ(counter, 0);
    // 0.33 s after the delay. Rounding to the nearest integer matters: a progress a hair under
    // 0.33 would be cut to 32 by truncation.
    engine.RunFrames(33);
    EXPECT_EQ(counter, 33);
    engine.RunFrames(67);
    EXPECT_EQ(counter, 100);
    // The setter must not see the count step backwards.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // An integer end on a float getter still makes a float tween.
    value = 0.0f;
    Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1, 1.0f).SetEase(Ease::Linear);
    engine.RunFrames(25);
    // An integer tween would have rounded this to 0.
    EXPECT_NEAR(value, 0.25f, 1e-4f);

    glm::vec4 colour{0.2f, 0.4f, 0.6f, 1.0f};
    // Alpha is the one channel tweened: each write takes the current colour from the getter and
    // replaces its alpha, which keeps red as others set it.
    Tweens::ToAlpha([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, 0.0f, 0.5f).SetEase(Ease::Linear);
    engine.RunFrames(10);
    colour.r = 0.9f;  // changed by someone else meanwhile: kept
    engine.RunFrames(40);
    EXPECT_FLOAT_EQ(colour.a, 0.0f);
    EXPECT_FLOAT_EQ(colour.r, 0.9f);
    EXPECT_FLOAT_EQ(colour.b, 0.6f);

    Tweens::To([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, glm::vec4(1.0f), 0.2f);
    engine.RunFrames(20);
    // Compared exactly: the last write must be the end value itself, not a rounded interpolation.
    EXPECT_EQ(colour, glm::vec4(1.0f));
}

TEST_F(TweenTest, RotationsTakeTheShortestWayOrAddAboutLocalAxes) {
    Transform& t = Object();
    t.SetEulerAngles({0, 350, 0});
    // From 350 to 10 is 20 degrees by way of 0, so halfway the object faces +Z. The long way round
    // would have it facing -Z, with a dot product of -1.
    Tweens::Rotate(t, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
    engine.RunFrames(50);
    EXPECT_NEAR(glm::dot(t.forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-4f) << "through 0, not through 180";
    engine.RunFrames(50);
    EXPECT_NEAR(t.eulerAngles().y, 10.0f, 1e-2f);

    // Added about the object's own axes: a full turn about its local Y while it is tilted.
    Transform& u = Object("U");
    u.SetEulerAngles({30, 0, 0});
    const glm::quat start = u.rotation();
    // Start and end are the same orientation, so interpolating between the two would not move at
    // all; the angle itself has to be tweened.
    Tweens::Rotate(u, {0, 360, 0}, 1.0f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
    engine.RunFrames(50);
    // Multiplying on the right turns about the object's own axis; on the left it would turn about
    // the world's.
    const glm::quat half = start * glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(u.rotation(), half)), 1.0f, 1e-4f);
    engine.RunFrames(50);
    EXPECT_NEAR(std::abs(glm::dot(u.rotation(), start)), 1.0f, 1e-4f);

    // Local rotation under a turned parent.
    Transform& child = Object("Child");
    // The parent is back at its 30 degree tilt, so the child's local and world angles differ; the
    // 90 must show up in the local ones.
    child.SetParent(&u, false);
    Tweens::LocalRotate(child, {0, 90, 0}, 0.2f);
    engine.RunFrames(20);
    EXPECT_NEAR(child.localEulerAngles().y, 90.0f, 1e-2f);

    // Beyond 360: two full turns pass through every heading on the way.
    Transform& w = Object("W");
    // 720 degrees is the same heading as the start, so the shortest way would be no turn. A
    // quarter of the time gives 180 degrees, facing -Z.
    Tweens::Rotate(w, {0, 720, 0}, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    engine.RunFrames(25);
    EXPECT_NEAR(glm::dot(w.forward(), glm::vec3(0, 0, -1)), 1.0f, 1e-3f);
}

TEST_F(TweenTest, IncrementalLoopsOfRotationsAndMovesKeepGoing) {
    Transform& t = Object();
    Tweens::Rotate(t, {0, 90, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    Transform& m = Object("M");
    Tweens::LocalMove(m, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    engine.RunFrames(125);  // two and a half loops: 225 degrees
    // At 225 degrees the sine and the cosine are both about -0.707, hence the forward direction
    // along (-1, 0, -1).
    EXPECT_NEAR(glm::dot(t.forward(), glm::normalize(glm::vec3(-1, 0, -1))), 1.0f, 1e-3f);
    EXPECT_NEAR(m.localPosition().x, 2.5f, 1e-3f);
    engine.RunFrames(25);
    // Three loops of 90 degrees end at 270, which faces -X.
    EXPECT_NEAR(glm::dot(t.forward(), glm::vec3(-1, 0, 0)), 1.0f, 1e-3f);
    EXPECT_NEAR(m.localPosition().x, 3.0f, 1e-3f);
}

TEST_F(TweenTest, MovesPerAxisKeepTheOtherAxesLive) {
    Transform& t = Object();
    t.SetPosition({1, 2, 3});
    // The two tweens share one position and run together. Each must change its own axis alone, or
    // it would undo the other's work and the outside change to y below.
    Tweens::MoveX(t, 5.0f, 0.5f);
    Tweens::LocalMoveZ(t, -3.0f, 0.5f);
    engine.RunFrames(10);
    // x and z are passed through as they stand, so y is all that changes here.
    t.SetPosition({t.position().x, 7.0f, t.position().z});
    engine.RunFrames(40);
    ExpectNear(t.position(), {5, 7, -3});
}

TEST_F(TweenTest, CameraFieldOfView) {
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    cam->SetFieldOfView(60.0f);
    Tween t = Tweens::FieldOfView(*cam, 27.0f, 2.0f).SetEase(Ease::Linear);
    engine.RunFrames(100);
    // Halfway from 60 to 27: 60 - 16.5 = 43.5.
    EXPECT_NEAR(cam->fieldOfView(), 43.5f, 1e-3f);
    // The camera component counts as the tween's target, so killing by camera finds it.
    EXPECT_EQ(Tweens::Kill(*cam), 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, ShakeAndPunchReturnToRest) {
    // Shakes draw on the random generator; the fixed seed makes the run repeatable.
    Random::InitState(7);
    Transform& t = Object();
    t.SetLocalScale(glm::vec3(1.0f));
    float maxDev = 0.0f, earlyDev = 0.0f, lateDev = 0.0f;
    // As the hall's start button: 1 s, strength 0.25, vibrato 8, randomness 90, fading out, from.
    Tween s = Tweens::ShakeScale(t, 1.0f, 0.25f, 8, 90.0f, true).From();
    ExpectNear(t.localScale(), glm::vec3(1.0f));  // a from-shake does not jump
    for (int i = 1; i <= 100; ++i) {
        engine.Step();
        const glm::vec3 d = glm::abs(t.localScale() - glm::vec3(1.0f));
        // The largest deviation of the three axes in this frame.
        const float dev = std::max({d.x, d.y, d.z});
        maxDev = std::max(maxDev, dev);
        // The first 30 frames and those from 75 on are tracked apart, to compare the size of early
        // and late swings.
        if (i <= 30) earlyDev = std::max(earlyDev, dev);
        if (i >= 75) lateDev = std::max(lateDev, dev);
    }
    EXPECT_TRUE(s.IsComplete());
    ExpectNear(t.localScale(), glm::vec3(1.0f));
    // The lower bound shows that the scale moved at all; the upper one that no axis swings beyond
    // the strength of 0.25.
    EXPECT_GT(maxDev, 0.05f);
    EXPECT_LE(maxDev, 0.25f + 1e-4f);

    // Without From the swings fade: the late ones are smaller than the early ones.
    earlyDev = lateDev = 0.0f;
    Tweens::ShakeScale(t, 1.0f, 0.25f, 8, 90.0f, true);
    for (int i = 1; i <= 100; ++i) {
        engine.Step();
        const glm::vec3 d = glm::abs(t.localScale() - glm::vec3(1.0f));
        const float dev = std::max({d.x, d.y, d.z});
        if (i <= 30) earlyDev = std::max(earlyDev, dev);
        if (i >= 75) lateDev = std::max(lateDev, dev);
    }
    EXPECT_LT(lateDev, earlyDev);
    ExpectNear(t.localScale(), glm::vec3(1.0f));

    // A punch first swings toward the punch, then past the rest the other way, and settles.
    Tweens::PunchScale(t, glm::vec3(0.5f), 1.0f, 4, 1.0f);
    // With a vibrato of 4 over 1 s the first peak falls at 0.25 s, at 1 + 0.5 = 1.5; at 0.5 s the
    // scale is past its rest on the other side.
    engine.RunFrames(25);
    EXPECT_NEAR(t.localScale().x, 1.5f, 1e-3f);
    engine.RunFrames(25);
    EXPECT_LT(t.localScale().x, 1.0f);
    engine.RunFrames(50);
    ExpectNear(t.localScale(), glm::vec3(1.0f));
}

TEST_F(TweenTest, DelayedCallAndTweensMadeFromCallbacks) {
    std::vector<int64_t> frames;
    Tweens::DelayedCall(0.1f, [&] {
        frames.push_back(Time::frameCount());
        Tweens::DelayedCall(0.05f, [&] { frames.push_back(Time::frameCount()); });
    });
    engine.RunFrames(30);
    // The outer call comes after 10 frames. The inner one is made in that frame and counts its
    // 0.05 s from there, so it comes in frame 15, not 16.
    EXPECT_EQ(frames, (std::vector<int64_t>{10, 15}));
}

TEST_F(TweenTest, AFailingCallbackEndsOnlyItsOwnStep) {
    // This callback throws on each update; the other tween must still get its time and end in the
    // tenth frame.
    Float(1.0f, 0.1f).OnUpdate([] { throw std::runtime_error("boom"); });
    float other = 0.0f;
    Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 0.1f);
    engine.RunFrames(10);
    EXPECT_FLOAT_EQ(other, 1.0f);
}

// A throwing callback ends that call only: the tween reaches its end in its own frame and completes.
TEST_F(TweenTest, AThrowingCallbackNeitherStopsNorDelaysTheCompletion) {
    Log::SetConsole(false);
    struct Case {
        const char* what;
        int loops;
        bool onStart, onUpdate, onLastUpdate, onStepComplete, onComplete;
    } cases[] = {
        {"every update throws", 1, false, true, false, false, false},
        {"the last update throws", 1, false, false, true, false, false},
        {"the start throws", 1, true, false, false, false, false},
        {"each loop's end throws", 2, false, false, false, true, false},
        {"the completion throws", 1, false, false, false, false, true},
    };
    // Each case makes one kind of callback throw and expects the same outcome from all of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        value = 0.0f;
        int completes = 0, kills = 0;
        int64_t completedAt = -1;
        auto fail = [] { throw std::runtime_error("callback failed"); };
        Tween t = Float(1.0f, 0.5f).SetLoops(c.loops);
        if (c.onStart) t.OnStart(fail);
        if (c.onUpdate) t.OnUpdate(fail);
        // Throws in the final update alone, where the value has reached 1 and completion is still
        // to come.
        if (c.onLastUpdate) t.OnUpdate([this] {
            if (value >= 1.0f) throw std::runtime_error("last update failed");
        });
        if (c.onStepComplete) t.OnStepComplete(fail);
        t.OnComplete([&, c] {
            ++completes;
            // Noted before the throw below, so the frame is known in the throwing case too.
            completedAt = Time::frameCount();
            if (c.onComplete) throw std::runtime_error("completion failed");
        });
        t.OnKill([&] { ++kills; });
        const int64_t start = Time::frameCount();
        // Five frames more than needed, so that a late or repeated completion would show in the
        // checks.
        engine.RunFrames(50 * c.loops + 5);
        EXPECT_FALSE(t.IsActive());
        EXPECT_TRUE(t.IsComplete());
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(kills, 1) << "OnKill still follows a throwing OnComplete";
        EXPECT_EQ(completedAt - start, 50 * c.loops) << "completed in the frame it reached its end";
        EXPECT_FLOAT_EQ(value, 1.0f);
    }
    // The console setting is global, so it is turned on again for the tests that follow.
    Log::SetConsole(true);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstFrame) {
    int completes = 0;
    Float(5.0f, 0.0f).OnComplete([&] { ++completes; });
    // A duration of 0 must not be divided by: a single frame puts the value at its end and
    // completes the tween.
    engine.Step();
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, EachEngineRunsItsOwnTweens) {
    Tween outer = Float(1.0f, 1.0f);
    {
        // While this engine lives it is the current one, so new tweens and ActiveCount() refer to
        // it and not to the fixture's.
        Engine other;
        float inner = 0.0f;
        Tween t = Tweens::To([&] { return inner; }, [&](float v) { inner = v; }, 1.0f, 0.1f);
        other.RunFrames(10);
        EXPECT_FLOAT_EQ(inner, 1.0f);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
    // With the inner engine gone, the fixture's is current again and still has its tween. Its
    // value is 0 because the frames above were run by the other engine.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    EXPECT_FLOAT_EQ(value, 0.0f);
    outer.Kill();
}

}  // namespace
}  // namespace platform
