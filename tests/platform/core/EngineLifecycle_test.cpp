// Lifecycle order, phase lists, activation, end-of-frame destruction and search.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

using namespace platform;

namespace {

// Puts small recording components into an Engine, runs frames and checks which callbacks came and
// in what order, along with lookups, scene loads, the clock, modules and teardown. Adding a
// component to an active object runs Awake and OnEnable at once, while Start and the updates wait
// for Step, and Destroy takes effect at the end of a Step. The components report through global
// logs or their own counters. Those globals outlive each engine, so they are cleared before use.
std::vector<std::string> g_Log;

// Writes one "tag.Callback" entry for each callback it gets, so a whole frame can be compared as a
// list. The tag tells several recorders apart.
struct Recorder : Component {
    std::string tag;
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    void Awake() override { g_Log.push_back(tag + ".Awake"); }
    void OnEnable() override { g_Log.push_back(tag + ".OnEnable"); }
    void Start() override { g_Log.push_back(tag + ".Start"); }
    void Update() override { g_Log.push_back(tag + ".Update"); }
    void FixedUpdate() override { g_Log.push_back(tag + ".FixedUpdate"); }
    void LateUpdate() override { g_Log.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_Log.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_Log.push_back(tag + ".OnDestroy"); }
};

// Overrides nothing, to stand for a component with no work in any phase.
struct Quiet : Component {};

// Destroys its own object from inside Update, while the engine is still calling into it. The
// object must therefore stay alive until the callback has returned.
struct SelfDestroyer : Component {
    int updates = 0;
    void Update() override {
        ++updates;
        GameObject::Destroy(&gameObject());
        GameObject::Destroy(&gameObject());  // twice is harmless
    }
};

// Counts before it throws, so the counter shows that the engine goes on calling it after a
// failure.
struct Thrower : Component {
    int updates = 0;
    void Update() override {
        ++updates;
        throw std::runtime_error("boom");
    }
};

// Returns true only for the message it knows; SendMessage passes that answer on to its caller.
struct Listener : Component {
    int heard = 0;
    bool OnMessage(std::string_view message, const std::any&) override {
        if (message != "ExitMode") return false;
        ++heard;
        return true;
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Log.clear();
        // At 100 frames a second each Step is 0.01 s of simulated time, which makes the number of
        // physics steps predictable.
        engine.SetTargetFrameRate(100);
    }
    Engine engine;
};

TEST_F(EngineTest, LifecycleOrderOnAnActiveObject) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>("a");
    EXPECT_EQ(g_Log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    g_Log.clear();
    engine.Step();  // 0.01 s: no physics step due yet
    EXPECT_EQ(g_Log, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    g_Log.clear();
    engine.Step();  // 0.02 s: one physics step
    EXPECT_EQ(g_Log, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    g_Log.clear();
    GameObject::Destroy(go);
    // Destroy only marks the object; no callback runs inside the call.
    EXPECT_TRUE(g_Log.empty());
    engine.Step();
    // The frame may log updates ahead of the destruction, so only the last two entries are
    // checked: OnDisable, then OnDestroy.
    EXPECT_EQ(g_Log.back(), "a.OnDestroy");
    EXPECT_EQ(g_Log[g_Log.size() - 2], "a.OnDisable");
}

TEST_F(EngineTest, DestructionTakesEffectAtFrameEndAndRefsReadAbsent) {
    GameObject* go = GameObject::Create("Doomed");
    GameObject* child = GameObject::Create("Child");
    // The child is never destroyed by name; it has to go because its parent does.
    child->transform().SetParent(&go->transform());
    auto* s = go->AddComponent<SelfDestroyer>();
    Ref<GameObject> ref(go);
    Ref<GameObject> childRef(child);
    Ref<SelfDestroyer> compRef(s);
    // The destroyer's Update runs in this frame and the object is gone when the frame ends.
    engine.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(engine.Find("Doomed"), nullptr);
    EXPECT_EQ(engine.ObjectCount(), 0u);
}

// Until its destruction takes effect at the end of the frame, a destroyed object or component is
// found by every lookup, as its handles still read present.
TEST_F(EngineTest, LookupsFindWhatIsDestroyedUntilTheFrameEnds) {
    struct Case {
        const char* what;
        bool destroyObject;  // else only the component
    } cases[] = {{"object", true}, {"component", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Log.clear();
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->SetTag("Hud");
        GameObject* main = GameObject::Create("Main");
        // The listener sits on the child, so in the object case it is only affected through its
        // parent.
        main->transform().SetParent(&canvas->transform());
        auto* listener = main->AddComponent<Listener>();
        auto* recorder = canvas->AddComponent<Recorder>("c");
        Ref<Listener> handle(listener);
        if (c.destroyObject)
            GameObject::Destroy(canvas);
        else
            GameObject::Destroy(listener);

        EXPECT_TRUE(handle);
        EXPECT_EQ(main->GetComponent<Listener>(), listener);
        EXPECT_EQ(canvas->GetComponentInChildren<Listener>(), listener);
        EXPECT_EQ(engine.FindObjectOfType<Listener>(), listener);
        EXPECT_EQ(engine.FindObjectsOfType<Listener>().size(), 1u);
        EXPECT_EQ(engine.Find("Canvas"), canvas);
        EXPECT_EQ(engine.Find("Canvas/Main"), main);
        EXPECT_EQ(engine.FindGameObjectsWithTag("Hud").size(), 1u);
        EXPECT_EQ(canvas->GetComponent<Recorder>(), recorder);
        // Even delivery of messages goes on until the frame ends, not just lookups.
        EXPECT_TRUE(main->SendMessage("ExitMode"));
        EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "c.OnDestroy"), 0);

        engine.Step();
        EXPECT_FALSE(handle);
        EXPECT_EQ(engine.FindObjectOfType<Listener>(), nullptr);
        if (c.destroyObject) {
            EXPECT_EQ(engine.Find("Canvas"), nullptr);
            EXPECT_EQ(engine.Find("Canvas/Main"), nullptr);
            EXPECT_TRUE(engine.FindGameObjectsWithTag("Hud").empty());
            EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "c.OnDestroy"), 1);
        } else {
            EXPECT_EQ(main->GetComponent<Listener>(), nullptr);
            EXPECT_FALSE(main->SendMessage("ExitMode"));
            // In the component case the canvas survives. It has to go before the next row, whose
            // lookups by name and tag expect a single one.
            GameObject::Destroy(canvas);
            engine.Step();
        }
    }
}

// Sees its place in the hierarchy when it is destroyed.
struct ParentWatcher : Component {
    // Points at a string owned by the test, which must outlive this component because OnDestroy
    // writes to it.
    std::string* seen = nullptr;
    void OnDestroy() override {
        Transform* parent = transform().parent();
        *seen += name() + "<" + (parent ? parent->gameObject().name() : std::string("none")) + " ";
    }
};

TEST_F(EngineTest, SiblingsDestroyedTogetherLeaveTheOthersInOrder) {
    struct Case {
        const char* what;
        // Listed out of sibling order on purpose: {3, 0, 5, 2} takes children from both ends and
        // the middle and must leave c1 and c4 in their old order.
        std::vector<int> destroyed;  // children of P, in the order Destroy is called
        bool parentToo;              // P itself is destroyed after them in the same frame
        std::string left;            // P's children after the frame
    } cases[] = {
        {"some in the middle", {3, 0, 5, 2}, false, "c1 c4"},
        {"all of them", {0, 1, 2, 3, 4, 5}, false, ""},
        {"with their parent after them", {1, 4}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string seen;
        GameObject* p = GameObject::Create("P");
        std::vector<GameObject*> children;
        for (int i = 0; i < 6; ++i) {
            GameObject* child = GameObject::Create("c" + std::to_string(i));
            child->transform().SetParent(&p->transform());
            child->AddComponent<ParentWatcher>()->seen = &seen;
            children.push_back(child);
        }
        // Needed for the row that destroys P, where the raw pointer can no longer be used after
        // the frame.
        Ref<GameObject> parentRef(p);
        for (int i : c.destroyed) GameObject::Destroy(children[static_cast<size_t>(i)]);
        if (c.parentToo) GameObject::Destroy(p);
        engine.Step();
        for (int i : c.destroyed) {
            const std::string name = "c" + std::to_string(i);
            EXPECT_NE(seen.find(name + "<P "), std::string::npos) << "still under its parent in OnDestroy: " << seen;
        }
        // `p` is dangling from here on in this case, so the loop moves on before the checks that
        // use it.
        if (c.parentToo) {
            EXPECT_FALSE(parentRef);
            EXPECT_EQ(engine.ObjectCount(), 0u);
            continue;
        }
        std::string left;
        for (Transform* t : p->transform().children()) left += (left.empty() ? "" : " ") + t->gameObject().name();
        EXPECT_EQ(left, c.left);
        // Remaining children are renumbered without gaps: with c1 and c4 left, c4 moves from index
        // 4 to 1.
        for (int i = 0; i < p->transform().childCount(); ++i)
            EXPECT_EQ(p->transform().GetChild(i)->GetSiblingIndex(), i);
        // Also destroys the children that were left, while `seen` is still in scope. Left to the
        // engine's teardown, their OnDestroy would write to a string that no longer exists.
        GameObject::Destroy(p);
        engine.Step();
    }
}

TEST_F(EngineTest, ComponentsWithoutUpdateLeaveThePhaseLists) {
    for (int i = 0; i < 10; ++i) GameObject::Create()->AddComponent<Quiet>();
    GameObject::Create()->AddComponent<Recorder>();
    // The sizes are read only after some frames have run; of the eleven components just the
    // Recorder remains in each of the two lists.
    engine.RunFrames(3);
    EXPECT_EQ(engine.PhaseListSize(0), 1u);
    EXPECT_EQ(engine.PhaseListSize(2), 1u);
}

TEST_F(EngineTest, InactiveObjectsAwakeOnFirstActivation) {
    GameObject* go = GameObject::Create("Sleeper");
    // Must come before AddComponent, which would otherwise run Awake at once.
    go->SetActive(false);
    go->AddComponent<Recorder>("s");
    EXPECT_TRUE(g_Log.empty());
    engine.Step();
    EXPECT_TRUE(g_Log.empty());
    go->SetActive(true);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"s.Awake", "s.OnEnable"}));
    g_Log.clear();
    // No frame ran while the object was active, so it is disabled without ever having had Start or
    // Update.
    go->SetActive(false);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"s.OnDisable"}));
    g_Log.clear();
    engine.Step();
    EXPECT_TRUE(g_Log.empty());
}

TEST_F(EngineTest, AnExceptionEndsOnlyThatCallback) {
    auto* t = GameObject::Create()->AddComponent<Thrower>();
    // Added after the thrower, to show that an exception does not keep later components from their
    // Update.
    GameObject::Create()->AddComponent<Recorder>("after");
    engine.RunFrames(2);
    EXPECT_EQ(t->updates, 2);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "after.Update"), 2);
}

TEST_F(EngineTest, SearchByKindNameAndPath) {
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* main = GameObject::Create("Main");
    main->transform().SetParent(&canvas->transform());
    main->AddComponent<Listener>();
    EXPECT_EQ(engine.Find("Canvas/Main"), main);
    // A bare name also finds an object below the root; the path form spells out its parent.
    EXPECT_EQ(engine.Find("Main"), main);
    EXPECT_EQ(engine.FindObjectOfType<Listener>(), main->GetComponent<Listener>());
    // Only the parent is switched off, but that makes the child inactive as well. The default
    // search skips inactive objects and passing true includes them.
    canvas->SetActive(false);
    EXPECT_EQ(engine.FindObjectOfType<Listener>(), nullptr);
    EXPECT_NE(engine.FindObjectOfType<Listener>(true), nullptr);
}

TEST_F(EngineTest, SendMessageReachesComponentsThatAnswer) {
    GameObject* shaver = GameObject::Create("Shaver");
    auto* a = shaver->AddComponent<Listener>();
    // A component that does not handle the message must not hide the one that does.
    shaver->AddComponent<Quiet>();
    EXPECT_TRUE(shaver->SendMessage("ExitMode"));
    EXPECT_FALSE(shaver->SendMessage("Unknown"));
    EXPECT_EQ(a->heard, 1);
}

TEST_F(EngineTest, ObjectsKeptAcrossSceneLoads) {
    // The builder fills the new scene; here it makes one object to look for.
    engine.RegisterSceneBuilder("Next", [] { GameObject::Create("Fresh"); });
    GameObject* kept = GameObject::Create("Kept");
    GameObject::DontDestroyOnLoad(kept);
    // Held through a Ref because the object is destroyed by the scene change, after which a raw
    // pointer could not be tested.
    Ref<GameObject> lost(GameObject::Create("Lost"));
    ASSERT_TRUE(engine.LoadScene("Next"));
    engine.Step();
    EXPECT_FALSE(lost);
    EXPECT_NE(engine.Find("Kept"), nullptr);
    EXPECT_NE(engine.Find("Fresh"), nullptr);
    // A name with no registered builder is refused with false.
    EXPECT_FALSE(engine.LoadScene("Missing"));
}

TEST_F(EngineTest, SimulatedClockAdvancesOneFramePerStep) {
    engine.RunFrames(100);
    EXPECT_NEAR(Time::time(), 1.0f, 1e-4);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f, 1e-4);
    // 100 frames of 0.01 s make 1 s, which holds 50 physics steps of 0.02 s.
    EXPECT_EQ(engine.fixedStepCount(), 50);
    // At half scale another 100 frames add 0.5 s to the game time but a full second to the real
    // time.
    engine.SetTimeScale(0.5f);
    engine.RunFrames(100);
    EXPECT_NEAR(Time::time(), 1.5f, 1e-4);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0f, 1e-4);
    // While paused, frames still run but the game time stays at 1.5 s.
    engine.SetPaused(true);
    engine.RunFrames(10);
    EXPECT_NEAR(Time::time(), 1.5f, 1e-4);
}

}  // namespace

namespace {

// Copies in Awake what it can see at that moment. seenInAwake starts at -1, so a test can tell
// that Awake has not run from having read the default 0.
struct Reader : platform::Component {
    int authored = 0;
    int seenInAwake = -1;
    bool siblingSeen = false;
    void Awake() override {
        seenInAwake = authored;
        siblingSeen = gameObject().GetComponent<Listener>() != nullptr;
    }
};

TEST_F(EngineTest, AnInstantiateScopeDefersAwakeUntilTheTreeIsBuilt) {
    Reader* reader;
    {
        // While the scope is open, AddComponent does not run Awake; closing it does. Without it
        // Awake would run inside AddComponent, before `authored` is set to 7 and before the
        // Listener exists.
        Engine::InstantiateScope scope;
        GameObject* root = GameObject::Create("Root");
        reader = root->AddComponent<Reader>();
        reader->authored = 7;
        root->AddComponent<Listener>();
        EXPECT_EQ(reader->seenInAwake, -1);
    }
    EXPECT_EQ(reader->seenInAwake, 7);
    EXPECT_TRUE(reader->siblingSeen);
}

}  // namespace

namespace {

// Counts modules alive across all engines, to show when each is made and released.
int g_ModulesAlive = 0;
struct CountingModule {
    explicit CountingModule(platform::Engine& engine) {
        ++g_ModulesAlive;
        // The system keeps a pointer to this module, so the module must not move or be released
        // while the engine can still run its systems.
        engine.AddSystem(platform::SystemPhase::Input, [this] { ++frames; });
    }
    ~CountingModule() { --g_ModulesAlive; }
    int frames = 0;
};

TEST(EngineModuleTest, OnePerEngineMadeOnFirstUseAndGoneWithIt) {
    {
        platform::Engine engine;
        // FindModule only looks, and gives null as long as nobody has asked for the module.
        EXPECT_EQ(engine.FindModule<CountingModule>(), nullptr);
        // The first use creates the module in the current engine; GetModule then returns the same
        // instance.
        CountingModule& m = platform::Engine::CurrentModule<CountingModule>();
        EXPECT_EQ(&engine.GetModule<CountingModule>(), &m);
        engine.RunFrames(3);
        EXPECT_EQ(m.frames, 3);
        {
            // The newest engine is the current one while it lives, so CurrentModule makes a second
            // module there. It goes with the inner engine and leaves the outer one's alone.
            platform::Engine inner;  // a second engine has its own
            EXPECT_NE(&platform::Engine::CurrentModule<CountingModule>(), &m);
            EXPECT_EQ(g_ModulesAlive, 2);
        }
        EXPECT_EQ(g_ModulesAlive, 1);
    }
    EXPECT_EQ(g_ModulesAlive, 0);
}

}  // namespace

namespace {

// Global because the entries are written while the engine is being destroyed and read afterwards.
std::vector<std::string> g_Teardown;
struct QuitListener : platform::Component {
    void OnApplicationQuit() override { g_Teardown.push_back("quit"); }
    void OnDisable() override { g_Teardown.push_back("disable"); }
    void OnDestroy() override { g_Teardown.push_back("destroy"); }
};

TEST(EngineTeardownTest, QuitComesFirstThenDisableAndDestroy) {
    g_Teardown.clear();
    {
        platform::Engine engine;
        platform::GameObject::Create("Q")->AddComponent<QuitListener>();
        // Runs one full frame, so the component is started and enabled when teardown begins.
        engine.Step();
    }
    // The engine's destructor ran at the end of the block above; nothing was destroyed explicitly,
    // so the three entries come from it alone.
    EXPECT_EQ(g_Teardown, (std::vector<std::string>{"quit", "disable", "destroy"}));
}

}  // namespace
