// The keyed state machine and the event-driven one.
#include <gtest/gtest.h>

#include "framework/common/FsmStateMachine.h"
#include "framework/common/StateMachine.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/log/Log.h"

namespace {

class Capture {
public:
    Capture() {
        platform::Log::SetConsole(false);
        TavoBasic::XDebug::SetMask(TavoBasic::LogHelper::ALLLOG);
        m_Id = platform::Log::AddHook([this](const std::string& m, const std::string&, platform::LogLevel) { lines.push_back(m); });
    }
    ~Capture() {
        platform::Log::RemoveHook(m_Id);
        TavoBasic::XDebug::SetMask(0);
    }
    bool Contains(const std::string& text) const {
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    int m_Id;
};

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
    machine.AddState(std::make_shared<Recorder>(2, log));
    EXPECT_TRUE(capture.Contains("StateMachine Contains State:2"));
    EXPECT_EQ(one->Machine, &machine);
    machine.GoState(1);
    machine.GoState(1);  // already there: nothing
    machine.OnUpdate();
    machine.GoState(2);
    machine.GoState(5);
    EXPECT_TRUE(capture.Contains("StateMachine no state:5"));
    EXPECT_EQ(log, (std::vector<std::string>{"enter1", "update1", "end1", "enter2"}));
    EXPECT_EQ(machine.StateId(), 2);
    machine.RemoveState(two);
    EXPECT_FALSE(machine.StateId().has_value());
    EXPECT_EQ(machine.CurState(), nullptr);
    machine.OnUpdate();
    EXPECT_EQ(log.size(), 4u);
}

TEST(FsmStateMachine, FirstTrueTransitionWins) {
    using namespace TavoBasic::FSM;
    StateUpdate ticker;
    StateMachine machine("root", &ticker);
    State idle("idle"), walk("walk"), run("run");
    std::vector<std::string> log;
    walk.onStateEnter = [&](IState* from) { log.push_back("walk<-" + (from ? from->StateName() : "")); };
    run.onStateEnter = [&](IState* from) { log.push_back("run<-" + (from ? from->StateName() : "")); };
    idle.onStateExit = [&](IState* to) { log.push_back("idle->" + to->StateName()); };
    int walkUpdates = 0;
    walk.onStateUpdate.Add(&walk, [&] { ++walkUpdates; });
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
    EXPECT_EQ(machine.Default(), &idle);
    machine.MachineStart();
    EXPECT_EQ(machine.Current(), &idle);
    ticker.Tick(0.016f);
    EXPECT_EQ(machine.Current(), &walk);
    EXPECT_EQ(log, (std::vector<std::string>{"idle->walk", "walk<-idle"}));
    ticker.Tick(0.016f);
    ticker.Tick(0.016f);
    EXPECT_EQ(machine.Current(), &walk);
    EXPECT_GE(walkUpdates, 2);

    bool any = false;
    Transition anyToRun(nullptr, &run, [&] { return any; });
    machine.AddAnyStateTransition(&anyToRun);
    ticker.Tick(0.016f);
    EXPECT_EQ(machine.Current(), &walk);
    any = true;
    ticker.Tick(0.016f);
    EXPECT_EQ(machine.Current(), &run);
}

TEST(FsmStateMachine, FindByNameAndTickerInterval) {
    using namespace TavoBasic::FSM;
    Capture capture;
    StateUpdate ticker;
    ticker.stateDeltaTime = 0.1f;
    int ticks = 0;
    ticker.updateEvent.Add(&ticks, [&] { ++ticks; });
    for (int i = 0; i < 10; ++i) ticker.Tick(0.025f);
    EXPECT_EQ(ticks, 2);
    StateMachine machine("m", &ticker);
    State a("a");
    machine.AddState(&a);
    EXPECT_EQ(machine.FindStateWithName("a"), &a);
    EXPECT_EQ(machine.FindStateWithName("zzz"), nullptr);
    EXPECT_TRUE(capture.Contains("未找到zzz名称的状态"));
}

TEST(ParameterManager, MissingNamesWarnAndReturnNone) {
    using TavoBasic::FSM::ParameterManager;
    Capture capture;
    auto& p = ParameterManager::Instance();
    p.Clear();
    EXPECT_FALSE(p.GetInt("speed").has_value());
    EXPECT_TRUE(capture.Contains("没有名称为speed的int参数,返回null"));
    p.AddInt("speed", 3);
    p.AddInt("speed", 4);
    EXPECT_TRUE(capture.Contains("已包含名称为speed的int参数,无法添加"));
    EXPECT_EQ(p.GetInt("speed"), 3);
    p.SetInt("speed", 5);
    EXPECT_EQ(p.GetInt("speed"), 5);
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
