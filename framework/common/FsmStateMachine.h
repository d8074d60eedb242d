// The event-driven state machine family (namespace TavoBasic::FSM): State, Transition, StateMachine (a State
// itself, so machines nest), ParameterManager and the StateUpdate ticker that drives them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace TavoBasic::FSM {

class IState;
class IStateMachine;
class ITransition;

using StateBaseEventHandle = std::function<void(IState* state)>;
using StateEmptyEventHandle = std::function<void()>;
using StateTransitionConditionEventHandle = std::function<bool()>;

// A multicast list of handlers, removable by the key they were added under.
class EventList {
public:
    void Add(const void* key, StateEmptyEventHandle handler);
    void Remove(const void* key);
    void Invoke();
    size_t Count() const { return m_Handlers.size(); }
    bool Empty() const { return m_Handlers.empty(); }

private:
    std::vector<std::pair<const void*, StateEmptyEventHandle>> m_Handlers;
};

class ITransition {
public:
    virtual ~ITransition() = default;
    virtual IState* From() const = 0;
    virtual IState* To() const = 0;
    // A transition without a condition never fires.
    virtual bool Condition() const = 0;
};

class Transition : public ITransition {
public:
    Transition(IState* from, IState* to, StateTransitionConditionEventHandle condition)
        : _from(from), _to(to), condition(std::move(condition)) {}
    IState* From() const override { return _from; }
    IState* To() const override { return _to; }
    bool Condition() const override { return condition && condition(); }

private:
    IState* _from;
    IState* _to;
    StateTransitionConditionEventHandle condition;
};

class IState {
public:
    virtual ~IState() = default;
    virtual const std::string& StateName() const = 0;
    virtual IStateMachine* Parent() const = 0;
    virtual void SetParent(IStateMachine* parent) = 0;
    virtual const std::vector<ITransition*>& StateTransitions() const = 0;
    virtual void OnStateEnter(IState* from) = 0;
    virtual void OnStateExit(IState* to) = 0;
    virtual bool HasStateUpdate() const = 0;
    virtual void OnStateUpdate() = 0;
};

class State : public IState {
public:
    explicit State(std::string name) : stateName(std::move(name)) {}

    const std::string& StateName() const override { return stateName; }
    IStateMachine* Parent() const override { return parent; }
    void SetParent(IStateMachine* p) override { parent = p; }
    const std::vector<ITransition*>& StateTransitions() const override { return transitions; }
    // Not owned; added once.
    void AddTransition(ITransition* t);
    void RemoveTransition(ITransition* t);

    void OnStateEnter(IState* from) override {
        if (onStateEnter) onStateEnter(from);
    }
    void OnStateExit(IState* to) override {
        if (onStateExit) onStateExit(to);
    }
    bool HasStateUpdate() const override { return !onStateUpdate.Empty(); }
    void OnStateUpdate() override { onStateUpdate.Invoke(); }

    StateBaseEventHandle onStateEnter;
    StateBaseEventHandle onStateExit;
    EventList onStateUpdate;

protected:
    std::string stateName;
    IStateMachine* parent = nullptr;
    std::vector<ITransition*> transitions;
};

class IStateMachine {
public:
    virtual ~IStateMachine() = default;
    virtual IState* Current() const = 0;
    virtual IState* Default() const = 0;
};

class StateUpdate;

class StateMachine : public State, public IStateMachine {
public:
    // Ticks on `ticker`; without one, MachineStart takes StateUpdate::Instance(), making a ticker
    // when none exists.
    explicit StateMachine(std::string name, StateUpdate* ticker = nullptr);
    ~StateMachine() override;

    IState* Current() const override { return _current; }
    IState* Default() const override { return _default; }
    void SetDefault(IState* state) { _default = state; }
    const std::vector<IState*>& AllStates() const { return allStates; }
    const std::vector<ITransition*>& AnyStateTransitions() const { return anyStateTransitions; }

    // Not owned; added once. The first state added becomes the default.
    void AddState(IState* s);
    // Takes the state off AllStates (the default moves to the first state left). The running state
    // may be removed too: it stays current, and ticking, until a transition leaves it.
    void RemoveState(IState* s);
    // Logs "未找到{0}名称的状态" and returns null when no state has the name.
    IState* FindStateWithName(const std::string& name) const;
    void AddAnyStateTransition(ITransition* t);
    void RemoveAnyStateTransition(ITransition* t);

    void MachineStart();
    void CheckCurrentTransition();
    void CheckAnyStateTransition();
    void SwitchState(ITransition* t);

private:
    IState* _current = nullptr;
    IState* _default = nullptr;
    std::vector<IState*> allStates;
    std::vector<ITransition*> anyStateTransitions;
    platform::Ref<StateUpdate> m_Ticker;
};

class ParameterManager {
public:
    static ParameterManager& Instance();
    void AddInt(const std::string& name, int v);
    void AddBool(const std::string& name, bool v);
    void RemoveInt(const std::string& name);
    void RemoveBool(const std::string& name);
    std::optional<int> GetInt(const std::string& name) const;
    std::optional<bool> GetBool(const std::string& name) const;
    void SetInt(const std::string& name, int v);
    void SetBool(const std::string& name, bool v);
    void Clear();

private:
    std::map<std::string, int> intParameter;
    std::map<std::string, bool> boolParameter;
};

// The ticker, a component: while enabled on an active object it loops, waiting stateDeltaTime seconds
// of game time (-1: until the end of the frame) and then calling updateEvent. The loop starts when
// the component is enabled and dies with the object's deactivation; enabling it again restarts it.
// A handler's exception ends that tick's call only (it is logged); the loop goes on.
class StateUpdate : public platform::Component {
public:
    // The most recently created live ticker, or null.
    static StateUpdate* Instance();
    // Instance(), or a new ticker on a new scene object "StateUpdate" when there is none.
    static StateUpdate* Current();

    float stateDeltaTime = -1;
    EventList updateEvent;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    platform::Routine Loop();
    platform::RoutineHandle m_Loop;
};

}  // namespace TavoBasic::FSM
