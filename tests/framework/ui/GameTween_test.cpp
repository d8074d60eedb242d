// Tween helper components: loops, pause on enable, start values, rebuilding after completion, and
// objects without a rectangle.
#include <gtest/gtest.h>

#include "framework/ui/GameTweenBase.h"
#include "platform/core/Engine.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"

using namespace TavoBasic::UI;
using platform::GameObject;

namespace {

// Drives the tween components frame by frame and checks the object's transform, the tween handle
// and the event counts. Each test adds a component to an object that is still inactive, fills in
// its fields and then activates the object, because enabling is what builds the tween from those
// fields. After that the engine is stepped a fixed number of frames, and Play, Stop or
// deactivation changes the course.
class GameTweenTest : public ::testing::Test {
protected:
    // At 10 frames per second a frame is 0.1 s, so the frame counts below read as tenths of a
    // second, and a 0.5 s tween is over well within 8 frames.
    void SetUp() override { engine.SetTargetFrameRate(10); }

    // An inactive UI object, so the component's settings are in place before it is enabled.
    GameObject* MakeUI() {
        GameObject* o = GameObject::Create("tweened");
        platform::RectTransform::Ensure(*o);
        o->SetActive(false);
        return o;
    }

    platform::Engine engine;
};

}  // namespace

TEST_F(GameTweenTest, LoopWithCountZeroLoopsEndlessly) {
    GameObject* o = MakeUI();
    auto* scale = o->AddComponent<DoScale>();
    scale->time = 0.5f;
    scale->endValue = glm::vec3(2);
    scale->loop = true;
    scale->loopCount = 0;
    scale->loopType = platform::LoopType::Yoyo;
    o->SetActive(true);
    // Enabling rewrites the component's own field from 0 to -1, and the tween is then built with
    // that same count.
    EXPECT_EQ(scale->loopCount, -1);
    ASSERT_TRUE(scale->anim);
    EXPECT_EQ(scale->anim.Loops(), -1);
    // 100 frames are 10 s, or twenty legs of 0.5 s, so a tween with any small finite count would
    // have ended by now.
    engine.RunFrames(100);
    EXPECT_TRUE(scale->anim.IsPlaying());
}

TEST_F(GameTweenTest, PausedWhenNotPlayingOnAwakeUntilPlay) {
    GameObject* o = MakeUI();
    auto* move = o->AddComponent<DoMove>();
    move->time = 1.0f;
    move->endValue = {100, 0, 0};
    move->playOnAwake = false;
    int starts = 0;
    move->onStart.AddListener([&] { ++starts; });
    o->SetActive(true);
    // The start event fires when the tween is set up, even though the tween is left paused.
    EXPECT_EQ(starts, 1);  // set up on enable
    ASSERT_TRUE(move->anim);
    EXPECT_FALSE(move->anim.IsPlaying());
    // Half the duration passes, yet the object must not have moved at all.
    engine.RunFrames(5);
    EXPECT_EQ(o->transform().localPosition(), glm::vec3(0));

    move->Play();
    // Play raises the start event a second time, so listeners have to cope with more than one
    // call.
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(move->anim.IsPlaying());
    engine.RunFrames(12);
    EXPECT_NEAR(o->transform().localPosition().x, 100, 1e-3);
}

TEST_F(GameTweenTest, StartValueSnapsFirstWhenNotFromItsLocation) {
    GameObject* o = MakeUI();
    auto* scale = o->AddComponent<DoScale>();
    scale->time = 1.0f;
    scale->itsLocation = false;
    scale->startValue = glm::vec3(0);
    scale->endValue = glm::vec3(1);
    o->SetActive(true);
    // The start value is applied during SetActive itself, before any frame has run.
    EXPECT_EQ(o->transform().localScale(), glm::vec3(0));
    // Halfway through the second only the open range 0 to 1 is checked, which holds whatever
    // easing curve is in use.
    engine.RunFrames(5);
    float mid = o->transform().localScale().x;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
    engine.RunFrames(8);
    EXPECT_NEAR(o->transform().localScale().x, 1.0f, 1e-5);
    // Rebuilt several times, the start listener is still one.
    scale->SetTweener();
    scale->SetTweener();
    // The test adds no listener here, so the one counted is the component's own, and each rebuild
    // must not stack another.
    EXPECT_EQ(scale->onStart.Count(), 1u);
}

TEST_F(GameTweenTest, CompletedTweenIsDroppedAndPlayBuildsAFreshOne) {
    GameObject* o = MakeUI();
    auto* move = o->AddComponent<DoMove>();
    move->time = 0.5f;
    move->endValue = {10, 0, 0};
    int completes = 0;
    move->onComplete.AddListener([&] { ++completes; });
    o->SetActive(true);
    engine.RunFrames(8);
    EXPECT_EQ(completes, 1);
    // With a complete listener attached, the component's handle is empty once the tween has ended.
    EXPECT_FALSE(move->anim);

    // The new end value takes effect because Play builds another tween from the current fields.
    move->endValue = {30, 0, 0};
    move->Play();
    ASSERT_TRUE(move->anim);
    engine.RunFrames(8);
    EXPECT_NEAR(o->transform().localPosition().x, 30, 1e-3);
    EXPECT_EQ(completes, 2);
}

TEST_F(GameTweenTest, FinishedTweenWithoutCompleteListenersIsRebuiltByPlay) {
    GameObject* o = MakeUI();
    auto* scale = o->AddComponent<DoScale>();
    scale->time = 0.3f;
    scale->endValue = glm::vec3(2);
    o->SetActive(true);
    engine.RunFrames(5);
    EXPECT_NEAR(o->transform().localScale().x, 2.0f, 1e-5);
    ASSERT_TRUE(scale->anim);  // still refers to the finished tween
    // A handle that tests true may still refer to a finished tween, so IsActive is what tells
    // whether it can run.
    EXPECT_FALSE(scale->anim.IsActive());
    scale->endValue = glm::vec3(3);
    scale->Play();
    EXPECT_TRUE(scale->anim.IsActive());
    engine.RunFrames(5);
    EXPECT_NEAR(o->transform().localScale().x, 3.0f, 1e-5);
}

TEST_F(GameTweenTest, StopKillsWithoutCompletingAndDisableKills) {
    GameObject* o = MakeUI();
    auto* move = o->AddComponent<DoMove>();
    move->time = 1.0f;
    move->endValue = {100, 0, 0};
    int completes = 0;
    move->onComplete.AddListener([&] { ++completes; });
    o->SetActive(true);
    engine.RunFrames(3);
    move->Stop();
    float x = o->transform().localPosition().x;
    // 1.5 s is longer than the whole tween, so neither leftover motion nor a late completion could
    // go unnoticed.
    engine.RunFrames(15);
    EXPECT_EQ(o->transform().localPosition().x, x);
    EXPECT_EQ(completes, 0);
    // Play after a stop starts over from where the object is.
    move->Play();
    engine.RunFrames(12);
    EXPECT_NEAR(o->transform().localPosition().x, 100, 1e-3);

    move->Play();
    // A separate handle is kept so that the check does not depend on what disabling does to the
    // component's own field.
    platform::Tween running = move->anim;
    o->SetActive(false);
    EXPECT_FALSE(running.IsActive());
}

TEST_F(GameTweenTest, RotationModes) {
    GameObject* o = MakeUI();
    auto* rot = o->AddComponent<DoRotation>();
    rot->time = 0.5f;
    rot->space = Space::Local;
    rot->endValue = {0, 0, 90};
    rot->itsLocation = false;
    rot->startValue = {0, 0, 10};
    o->SetActive(true);
    engine.RunFrames(8);
    // The start snaps to 10 and the end value of 90 is added to it, giving 100; an absolute target
    // would have ended at 90.
    EXPECT_NEAR(o->transform().eulerAngles().z, 100, 1e-2);  // added about its own axis
}

TEST_F(GameTweenTest, NoRectTransformNoTween) {
    // Created without MakeUI, so nothing gives this object a RectTransform.
    GameObject* o = GameObject::Create("plain");
    o->SetActive(false);
    auto* move = o->AddComponent<DoMove>();
    move->time = 1.0f;
    move->endValue = {5, 5, 5};
    int starts = 0;
    move->onStart.AddListener([&] { ++starts; });
    o->SetActive(true);
    EXPECT_FALSE(move->anim);
    // Both calls must be harmless when no tween could be built, and Play must not raise the start
    // event either.
    move->Play();
    move->Stop();
    EXPECT_FALSE(move->anim);
    EXPECT_EQ(starts, 0);
    engine.RunFrames(3);
    EXPECT_EQ(o->transform().localPosition(), glm::vec3(0));
}

TEST_F(GameTweenTest, TweenExtensionsFindTheComponentsInOrder) {
    GameObject* o = MakeUI();
    auto* open = o->AddComponent<DoScale>();
    auto* close = o->AddComponent<DoMove>();
    // With several tween components on one object, the one added first is returned, whatever its
    // concrete class.
    EXPECT_EQ(TweenExtensions::GetTween(&o->transform()), open);
    auto all = TweenExtensions::GetTweens(&o->transform());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1], close);
    EXPECT_EQ(TweenExtensions::GetTween(nullptr), nullptr);
}
