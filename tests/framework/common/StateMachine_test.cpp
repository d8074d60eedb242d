// The keyed state machine and the event-driven one.
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/common/FsmStateMachine.h"
#include "framework/common/StateMachine.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace {

// Collects log messages for as long as it lives: the constructor opens the mask and hooks into the
// log, the destructor takes both back. The hook holds `this`, so the object has to stay where it
// was built, and tests declare it before the code whose messages they check.
class Capture {
public:
    Capture() {
        platform::Log::SetConsole(false);
        TavoBasic::XDebug::SetMask(TavoBasic::LogHelper::ALLLOG);
        m_Id = platform::Log::AddHook([this](const std::string& m, const std::string&, platform::LogLevel) { lines.push_back(m); });
    }
    ~Capture() {
        platform::Log::RemoveHook(m_Id);
        // The mask goes to 0 whatever it was before, so a test that relies on ALLLOG needs a
        // Capture of its own.
        TavoBasic::XDebug::SetMask(0);
    }
    // Matches a substring of a single message, so "tick failed" is found whatever text surrounds
    // it.
    bool Contains(const std::string& text) const {
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    int m_Id;
};

// Writes each callback with the state's id, such as "enter1". The log is held by reference and
// shared between states, which makes the order of calls across states visible; the vector must
// outlive the recorders.
struct Recorder : TavoBasic::Common::StateBase<int> {
    Recorder(int id, std::vector<std::string>& log) : StateBase(id), log(log) {}
    void OnEnter() override { log.push_back("enter" + std::to_string(Id)); }
    void OnUpdate() override { log.push_back("update" + std::to_string(Id)); }
    void OnEnd() override { log.push_back("end" + std::to_string(Id)); }
    std::vector<std::string>& log;
};

}  // namespace

TEST(StateMachine, GoStateEntersAndEnds) {
    Capture capture;
    std::vector<std::string> log;
    TavoBasic::Common::StateMachine<int> machine;
    auto one = std::make_shared<Recorder>(1, log);
    auto two = std::make_shared<Recorder>(2, log);
    machine.AddState(one);
    machine.AddState(two);
    // A second object with an id already in use draws a message.
    machine.AddState(std::make_shared<Recorder>(2, log));
    EXPECT_TRUE(capture.Contains("StateMachine Contains State:2"));
    EXPECT_EQ(one->Machine, &machine);
    machine.GoState(1);
    machine.GoState(1);  // already there: nothing
    machine.OnUpdate();
    machine.GoState(2);
    // An unknown id logs a message and leaves state 2 running, which is why no "end2" appears in
    // the log below.
    machine.GoState(5);
    EXPECT_TRUE(capture.Contains("StateMachine no state:5"));
    EXPECT_EQ(log, (std::vector<std::string>{"enter1", "update1", "end1", "enter2"}));
    EXPECT_EQ(machine.StateId(), 2);
    // Removing the running state clears the current one without calling its OnEnd, and the update
    // that follows has nothing to call: the log stays at its four entries.
    machine.RemoveState(two);
    EXPECT_FALSE(machine.StateId().has_value());
    EXPECT_EQ(machine.CurState(), nullptr);
    machine.OnUpdate();
    EXPECT_EQ(log.size(), 4u);
}

// Started as an application would: no ticker is handed in, and the frames drive it.
TEST(FsmStateMachine, FirstTrueTransitionWins) {
    using namespace TavoBasic::FSM;
    // Declared first, so it is destroyed last, after the machine and the states.
    platform::Engine engine;
    StateMachine machine("root");
    State idle("idle"), walk("walk"), run("run");
    std::vector<std::string> log;
    // `from` may be null when there is no state to come from, hence the check before its name is
    // read.
    walk.onStateEnter = [&](IState* from) { log.push_back("walk<-" + (from ? from->StateName() : "")); };
    run.onStateEnter = [&](IState* from) { log.push_back("run<-" + (from ? from->StateName() : "")); };
    idle.onStateExit = [&](IState* to) { log.push_back("idle->" + to->StateName()); };
    int walkUpdates = 0;
    walk.onStateUpdate.Add(&walk, [&] { ++walkUpdates; });
    // Both conditions out of idle hold at once, so the order of the AddTransition calls decides:
    // toWalk is added first and wins.
    Transition toWalk(&idle, &walk, [] { return true; });
    Transition toRun(&idle, &run, [] { return true; });
    Transition never(&walk, &run, nullptr);  // no condition: never fires
    idle.AddTransition(&toWalk);
    idle.AddTransition(&toRun);
    idle.AddTransition(&toWalk);  // added once
    walk.AddTransition(&never);
    machine.AddState(&idle);
    machine.AddState(&walk);
    machine.AddState(&run);
    // The first state added becomes the default, and MachineStart enters it.
    EXPECT_EQ(machine.Default(), &idle);
    machine.MachineStart();
    ASSERT_NE(StateUpdate::Instance(), nullptr) << "a ticker is made for the machine";
    EXPECT_EQ(StateUpdate::Instance()->gameObject().name(), "StateUpdate");
    EXPECT_EQ(machine.Current(), &idle);
    engine.Step();
    EXPECT_EQ(machine.Current(), &walk);
    // The exit callback of the old state runs before the enter callback of the new one.
    EXPECT_EQ(log, (std::vector<std::string>{"idle->walk", "walk<-idle"}));
    engine.RunFrames(2);
    EXPECT_EQ(machine.Current(), &walk);
    // Three frames have run since the start but walk was updated twice: the frame that enters a
    // state does not update it.
    EXPECT_EQ(walkUpdates, 2);

    bool any = false;
    // With no source state this transition belongs to the machine. The condition reads `any` by
    // reference, so the test can switch it between two frames.
    Transition anyToRun(nullptr, &run, [&] { return any; });
    machine.AddAnyStateTransition(&anyToRun);
    engine.Step();
    EXPECT_EQ(machine.Current(), &walk);
    any = true;
    engine.Step();
    EXPECT_EQ(machine.Current(), &run);
}

TEST(StateUpdate, TicksAtEachFrameEndOrEveryIntervalOfGameTime) {
    using namespace TavoBasic::FSM;
    struct Case {
        // A negative value ticks once per frame; otherwise it is the wait in seconds. At 10 frames
        // per second a frame lasts 0.1 s, so 0.1 also gives 5 ticks in 5 frames.
        float stateDeltaTime;
        int frames;  // at 10 frames per second
        int ticks;
    } cases[] = {
        {-1.0f, 5, 5},
        {0.25f, 12, 4},  // each wait starts when the last one ended: at 0.3, 0.6, 0.9 and 1.2 s
        {0.1f, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stateDeltaTime);
        // A fresh engine for each case, so the ticker of the case before is gone and Instance()
        // has to be the new one.
        platform::Engine engine;
        engine.SetTargetFrameRate(10);
        auto* ticker = platform::GameObject::Create("Ticker")->AddComponent<StateUpdate>();
        ticker->stateDeltaTime = c.stateDeltaTime;
        EXPECT_EQ(StateUpdate::Instance(), ticker);
        int ticks = 0;
        ticker->updateEvent.Add(&ticks, [&] { ++ticks; });
        engine.RunFrames(c.frames);
        EXPECT_EQ(ticks, c.ticks);
    }
    EXPECT_EQ(StateUpdate::Instance(), nullptr) << "gone with its engine";
}

TEST(StateUpdate, LoopsOnlyWhileEnabledOnAnActiveObjectAndSurvivesAFailingHandler) {
    using namespace TavoBasic::FSM;
    Capture capture;
    platform::Engine engine;
    auto* ticker = platform::GameObject::Create("Ticker")->AddComponent<StateUpdate>();
    int ticks = 0;
    ticker->updateEvent.Add(&ticks, [&] {
        // The count goes up before the throw, so the failing tick is counted too and three frames
        // give 3.
        if (++ticks == 2) throw std::runtime_error("tick failed");
    });
    engine.RunFrames(3);
    EXPECT_EQ(ticks, 3) << "the loop went on after the failing tick";
    EXPECT_TRUE(capture.Contains("tick failed"));

    // Two disabled frames add nothing, then two enabled ones take 3 to 5. A second loop left
    // running beside the first would give 7.
    ticker->SetEnabled(false);
    engine.RunFrames(2);
    EXPECT_EQ(ticks, 3);
    ticker->SetEnabled(true);
    engine.RunFrames(2);
    EXPECT_EQ(ticks, 5) << "one loop, not two";

    // The same check through the object's active flag: 5 holds while inactive, then two frames
    // make 7.
    ticker->gameObject().SetActive(false);
    engine.RunFrames(2);
    EXPECT_EQ(ticks, 5);
    ticker->gameObject().SetActive(true);
    engine.RunFrames(2);
    EXPECT_EQ(ticks, 7);

    // A machine on a ticker that is destroyed stops quietly.
    StateMachine machine("m", ticker);
    State a("a"), b("b");
    // The condition is true from the start, so a single tick reaching the machine would move it to
    // b. Still being in a shows that none arrived.
    Transition toB(&a, &b, [] { return true; });
    a.AddTransition(&toB);
    machine.AddState(&a);
    machine.AddState(&b);
    machine.MachineStart();
    platform::GameObject::Destroy(&ticker->gameObject());
    engine.RunFrames(2);
    EXPECT_EQ(machine.Current(), &a);
    EXPECT_EQ(StateUpdate::Instance(), nullptr);
}

TEST(FsmStateMachine, RemovingTheRunningStateTakesItOffTheListAndItRunsOn) {
    using namespace TavoBasic::FSM;
    Capture capture;
    platform::Engine engine;
    StateMachine machine("m");
    State a("a"), b("b");
    int aUpdates = 0;
    a.onStateUpdate.Add(&a, [&] { ++aUpdates; });
    // Holds the machine in a until the test has checked what removal changed.
    bool go = false;
    Transition toB(&a, &b, [&] { return go; });
    a.AddTransition(&toB);
    machine.AddState(&a);
    machine.AddState(&b);
    machine.MachineStart();
    // Removal affects the list, the default and the lookup by name, but not Current(): a is still
    // updated by the next frame.
    machine.RemoveState(&a);
    EXPECT_EQ(machine.AllStates(), std::vector<IState*>{&b});
    EXPECT_EQ(machine.Default(), &b);
    EXPECT_EQ(machine.FindStateWithName("a"), nullptr);
    EXPECT_EQ(machine.Current(), &a);
    engine.Step();
    EXPECT_EQ(aUpdates, 1);
    go = true;
    engine.Step();
    EXPECT_EQ(machine.Current(), &b) << "its transitions still lead out of it";
}

TEST(FsmStateMachine, FindByName) {
    using namespace TavoBasic::FSM;
    Capture capture;
    StateMachine machine("m");
    State a("a");
    machine.AddState(&a);
    EXPECT_EQ(machine.FindStateWithName("a"), &a);
    EXPECT_EQ(machine.FindStateWithName("zzz"), nullptr);
    // The message says that no state named zzz was found.
    EXPECT_TRUE(capture.Contains("未找到zzz名称的状态"));
}

TEST(ParameterManager, MissingNamesWarnAndReturnNone) {
    using TavoBasic::FSM::ParameterManager;
    Capture capture;
    auto& p = ParameterManager::Instance();
    // The manager is one shared instance, so the test clears it before and after, keeping its
    // names apart from those of other tests.
    p.Clear();
    EXPECT_FALSE(p.GetInt("speed").has_value());
    EXPECT_TRUE(capture.Contains("没有名称为speed的int参数,返回null"));
    p.AddInt("speed", 3);
    // A second Add under the same name is refused with a message and the first value, 3, stays.
    // Changing it takes SetInt.
    p.AddInt("speed", 4);
    EXPECT_TRUE(capture.Contains("已包含名称为speed的int参数,无法添加"));
    EXPECT_EQ(p.GetInt("speed"), 3);
    p.SetInt("speed", 5);
    EXPECT_EQ(p.GetInt("speed"), 5);
    // Setting a missing name warns and does not create it, which is why RemoveBool("on") below
    // still finds nothing to remove.
    p.SetBool("on", true);
    EXPECT_TRUE(capture.Contains("没有名称为on的bool参数,请先添加"));
    p.RemoveInt("");
    EXPECT_TRUE(capture.Contains("参数名称不能为空"));
    p.RemoveBool("on");
    EXPECT_TRUE(capture.Contains("没有名称为on的bool参数,无法移除"));
    p.AddBool("on", true);
    EXPECT_EQ(p.GetBool("on"), true);
    p.Clear();
}
