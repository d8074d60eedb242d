// Routines: waits of game time, real time, frames and end of frame; death with the owner.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

using namespace platform;

namespace {

// Steps an engine by hand and checks in which frame a coroutine gets past its waits. The fixture
// runs ten frames a second, so 0.5 s of game time is five steps. The tests start routines on a
// component, run a chosen number of frames, then read a counter the routine raised or the engine's
// routine count. Later tests destroy or deactivate the owner, start routines from OnDisable, or
// stop one by its handle.
struct Host : Component {
    int fired = 0;
    // -1 until a routine records a frame; AfterRealSeconds raises the counter but leaves this
    // alone.
    int64_t firedFrame = -1;
};

Routine AfterSeconds(Host* host, float seconds) {
    co_await WaitForSeconds{seconds};
    ++host->fired;
    host->firedFrame = Time::frameCount();
}

Routine AfterRealSeconds(Host* host, float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    ++host->fired;
}

Routine EndOfFrames(Host* host, int count) {
    for (int i = 0; i < count; ++i) co_await WaitForEndOfFrame{};
    ++host->fired;
    host->firedFrame = Time::frameCount();
}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetTargetFrameRate(10);  // 0.1 s frames
        // Create is handed no engine and works on the current one, which exists because the engine
        // member is built before SetUp runs.
        host = GameObject::Create("Host")->AddComponent<Host>();
    }
    Engine engine;
    Host* host = nullptr;
};

TEST_F(RoutineTest, GameTimeWaitFollowsTimeScale) {
    host->StartCoroutine(AfterSeconds(host, 0.5f));
    engine.RunFrames(4);
    EXPECT_EQ(host->fired, 0);
    engine.Step();
    EXPECT_EQ(host->fired, 1);
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(RoutineTest, RealTimeWaitIgnoresTimeScale) {
    engine.SetTimeScale(0.0f);
    host->StartCoroutine(AfterRealSeconds(host, 0.3f));
    host->StartCoroutine(AfterSeconds(host, 0.1f));
    // Both routines raise the same counter: with game time frozen, a second count here would mean
    // the 0.1 s game wait had ended too.
    engine.RunFrames(3);
    EXPECT_EQ(host->fired, 1);
}

TEST_F(RoutineTest, EndOfFrameWaitsCountFrameEnds) {
    engine.Step();
    host->StartCoroutine(EndOfFrames(host, 1));
    engine.Step();
    EXPECT_EQ(host->fired, 1);
    // One step ran before the start, so the single wait ends in frame 2; the three waits after it
    // end in frames 3, 4 and 5.
    EXPECT_EQ(host->firedFrame, 2);
    host->StartCoroutine(EndOfFrames(host, 3));
    engine.RunFrames(3);
    EXPECT_EQ(host->fired, 2);
    EXPECT_EQ(host->firedFrame, 5);
}

TEST_F(RoutineTest, DiesWithItsOwnerOrDeactivation) {
    host->StartCoroutine(AfterSeconds(host, 1.0f));
    engine.RunFrames(5);
    GameObject::Destroy(host);
    engine.RunFrames(20);
    EXPECT_EQ(engine.RoutineCount(), 0u);

    auto* other = GameObject::Create("Other")->AddComponent<Host>();
    other->StartCoroutine(AfterSeconds(other, 0.2f));
    // Switching the object back on does not revive the wait: it would be due after two frames, and
    // five go by without it.
    other->gameObject().SetActive(false);
    other->gameObject().SetActive(true);
    engine.RunFrames(5);
    EXPECT_EQ(other->fired, 0);
}

// Starts a routine from its OnDisable, on itself or on another component.
struct StartsOnDisable : Component {
    Host* target = nullptr;
    // 0 if Count never began, 1 if it reached its wait, 2 if it finished. The count stays on the
    // starter even when the target owns the routine.
    int ran = 0;
    Routine Count() {
        ++ran;  // before the first wait
        co_await WaitForSeconds{0.1f};
        ++ran;
    }
    void OnDisable() override {
        // The cast gives both branches a common type; Host* and this have none by themselves.
        Component* owner = target ? static_cast<Component*>(target) : this;
        owner->StartCoroutine(Count());
    }
};

TEST_F(RoutineTest, NoRoutineStartsFromOnDisableOnAnObjectBeingDeactivated) {
    struct Case {
        const char* what;
        bool onChild;     // the starter sits on a child of the object deactivated
        bool onSibling;   // it starts the routine on another component of its object
    } cases[] = {{"on itself", false, false}, {"on a sibling component", false, true}, {"on a child", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* root = GameObject::Create("Root");
        GameObject* holder = root;
        if (c.onChild) {
            holder = GameObject::Create("Child");
            holder->transform().SetParent(&root->transform());
        }
        auto* sibling = holder->AddComponent<Host>();
        auto* starter = holder->AddComponent<StartsOnDisable>();
        if (c.onSibling) starter->target = sibling;
        root->SetActive(false);
        EXPECT_EQ(engine.RoutineCount(), 0u);
        engine.RunFrames(5);
        EXPECT_EQ(starter->ran, 0) << "no part of it ran on the inactive object";
        // Disabling the component alone leaves the object active: a routine may start there.
        root->SetActive(true);
        starter->SetEnabled(false);
        engine.RunFrames(5);
        EXPECT_EQ(starter->ran, 2);
        // The engine and its routine count are shared by the cases, so this root goes before the
        // next one is built.
        GameObject::Destroy(root);
        engine.Step();
    }
}

TEST_F(RoutineTest, StopCoroutineCancelsOneRoutine) {
    auto a = host->StartCoroutine(AfterSeconds(host, 0.2f));
    host->StartCoroutine(AfterSeconds(host, 0.2f));
    host->StopCoroutine(a);
    engine.RunFrames(5);
    // Both waits are equal, so 0 would mean the stop hit both and 2 that it hit neither.
    EXPECT_EQ(host->fired, 1);
}

}  // namespace
