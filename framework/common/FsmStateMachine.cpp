// The event-driven state machine family.
#include "framework/common/FsmStateMachine.h"

#include <algorithm>
#include <exception>

#include "logging/StringFormat.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace TavoBasic::FSM {

// Drives state machines by events: a ticker coroutine waits, then invokes its handler list, where
// a started machine has a handler that checks its transitions. When a condition holds, the machine
// exits one state, enters the other and moves the ticker subscription between them. States and
// transitions are held as raw pointers, so they must outlive their use by the machine. A separate
// process-wide store keeps named int and bool parameters. States and transitions are normally
// added first; MachineStart then picks the starting state and subscribes to the ticker.
void EventList::Add(const void* key, StateEmptyEventHandle handler) { m_Handlers.emplace_back(key, std::move(handler)); }

void EventList::Remove(const void* key) {
    // Removes the last handler added under the key, as removing one delegate from a multicast does.
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        if (it->first == key) {
            // A reverse iterator's base() lies one past its element, so stepping once first makes
            // base() point at the element itself. With keys [A, B, A], removing A erases index 2
            // and leaves [A, B].
            m_Handlers.erase(std::next(it).base());
            return;
        }
}

// Walks a snapshot: a handler removed during the pass still gets its call in that pass, and one
// added first runs in the next.
void EventList::Invoke() {
    auto handlers = m_Handlers;  // handlers may add or remove during the call
    for (auto& [key, handler] : handlers)
        if (handler) handler();
}

void State::AddTransition(ITransition* t) {
    if (t && std::find(transitions.begin(), transitions.end(), t) == transitions.end()) transitions.push_back(t);
}

void State::RemoveTransition(ITransition* t) { std::erase(transitions, t); }

StateMachine::StateMachine(std::string name, StateUpdate* ticker) : State(std::move(name)), m_Ticker(ticker) {}

StateMachine::~StateMachine() {
    if (auto* ticker = m_Ticker.Get()) {
        ticker->updateEvent.Remove(this);
        // This handler holds a raw pointer to the state, so it must go too, or the ticker would
        // keep updating the state without its machine. Remove only compares addresses.
        if (_current) ticker->updateEvent.Remove(_current);
    }
}

// Null and repeated pointers are ignored. A default already chosen through SetDefault is kept.
void StateMachine::AddState(IState* s) {
    if (!s || std::find(allStates.begin(), allStates.end(), s) != allStates.end()) return;
    s->SetParent(this);
    if (allStates.empty() && !_default) _default = s;
    allStates.push_back(s);
}

void StateMachine::RemoveState(IState* s) {
    std::erase(allStates, s);
    if (_default == s) _default = allStates.empty() ? nullptr : allStates.front();
}

// AddState does not check names for uniqueness; among equal names the earliest added state is
// returned.
IState* StateMachine::FindStateWithName(const std::string& name) const {
    for (auto* s : allStates)
        if (s->StateName() == name) return s;
    platform::Log::Warning(StringFormat("未找到{0}名称的状态", name));
    return nullptr;
}

void StateMachine::AddAnyStateTransition(ITransition* t) {
    if (t && std::find(anyStateTransitions.begin(), anyStateTransitions.end(), t) == anyStateTransitions.end())
        anyStateTransitions.push_back(t);
}

void StateMachine::RemoveAnyStateTransition(ITransition* t) { std::erase(anyStateTransitions, t); }

void StateMachine::MachineStart() {
    if (onStateEnter) onStateEnter(nullptr);
    if (!_current) _current = _default;
    // Both checks run in one update, the current state's transitions first, so a single tick can
    // switch twice.
    onStateUpdate.Add(this, [this] { CheckCurrentTransition(); });
    onStateUpdate.Add(this, [this] { CheckAnyStateTransition(); });
    // Current() gives null without an engine; the machine still starts, but then needs someone
    // else to call OnStateUpdate.
    if (!m_Ticker) m_Ticker = platform::Ref<StateUpdate>(StateUpdate::Current());
    auto* ticker = m_Ticker.Get();
    if (ticker) ticker->updateEvent.Add(this, [this] { OnStateUpdate(); });
    if (_current) {
        _current->OnStateEnter(nullptr);
        // The local copy binds the handler to this state; reading _current through `this` would
        // follow later switches.
        IState* current = _current;
        if (ticker && current->HasStateUpdate()) ticker->updateEvent.Add(current, [current] { current->OnStateUpdate(); });
    }
}

// List order is the priority: the first transition whose condition holds is taken, at most one per
// call.
void StateMachine::CheckCurrentTransition() {
    if (!_current) return;
    for (auto* t : _current->StateTransitions())
        if (t && t->Condition()) {
            SwitchState(t);
            // The walk must end here, since the callbacks may have edited the list it iterates.
            return;
        }
}

void StateMachine::CheckAnyStateTransition() {
    for (auto* t : anyStateTransitions)
        if (t && t->Condition()) {
            SwitchState(t);
            return;
        }
}

// Needs a non-null transition. The exit callback runs before _current changes and the enter
// callback after it. A null To leaves the machine with no current state, and
// CheckCurrentTransition then does nothing.
void StateMachine::SwitchState(ITransition* t) {
    auto* ticker = m_Ticker.Get();
    IState* from = t->From();
    IState* to = t->To();
    if (ticker && from) ticker->updateEvent.Remove(from);
    if (from) from->OnStateExit(to);
    _current = to;
    if (to) to->OnStateEnter(from);
    // Asked after entering, so update handlers added by the enter callback count. A state with
    // none at this point is not ticked until it is entered again.
    if (ticker && to && to->HasStateUpdate()) ticker->updateEvent.Add(to, [to] { to->OnStateUpdate(); });
}

ParameterManager& ParameterManager::Instance() {
    static ParameterManager instance;
    return instance;
}

// An existing value is kept, not overwritten. Ints and bools live in separate maps, so one name
// may exist in both.
void ParameterManager::AddInt(const std::string& name, int v) {
    if (intParameter.count(name)) {
        platform::Log::Warning(StringFormat("已包含名称为{0}的int参数,无法添加", name));
        return;
    }
    intParameter[name] = v;
}

void ParameterManager::AddBool(const std::string& name, bool v) {
    if (boolParameter.count(name)) {
        platform::Log::Warning(StringFormat("已包含名称为{0}的bool参数,无法添加", name));
        return;
    }
    boolParameter[name] = v;
}

void ParameterManager::RemoveInt(const std::string& name) {
    if (name.empty()) {
        platform::Log::Warning("参数名称不能为空");
        return;
    }
    if (!intParameter.erase(name)) platform::Log::Warning(StringFormat("没有名称为{0}的int参数,无法移除", name));
}

void ParameterManager::RemoveBool(const std::string& name) {
    if (name.empty()) {
        platform::Log::Warning("参数名称不能为空");
        return;
    }
    if (!boolParameter.erase(name)) platform::Log::Warning(StringFormat("没有名称为{0}的bool参数,无法移除", name));
}

std::optional<int> ParameterManager::GetInt(const std::string& name) const {
    auto found = intParameter.find(name);
    if (found == intParameter.end()) {
        platform::Log::Warning(StringFormat("没有名称为{0}的int参数,返回null", name));
        return std::nullopt;
    }
    return found->second;
}

// An optional holding false still tests true, so callers must look at the contained value to tell
// a stored false from a missing name.
std::optional<bool> ParameterManager::GetBool(const std::string& name) const {
    auto found = boolParameter.find(name);
    if (found == boolParameter.end()) {
        platform::Log::Warning(StringFormat("没有名称为{0}的bool参数,返回null", name));
        return std::nullopt;
    }
    return found->second;
}

// Changes existing parameters only; a mistyped name logs a warning instead of creating an entry.
void ParameterManager::SetInt(const std::string& name, int v) {
    auto found = intParameter.find(name);
    if (found == intParameter.end()) {
        platform::Log::Warning(StringFormat("没有名称为{0}的int参数,请先添加", name));
        return;
    }
    found->second = v;
}

void ParameterManager::SetBool(const std::string& name, bool v) {
    auto found = boolParameter.find(name);
    if (found == boolParameter.end()) {
        platform::Log::Warning(StringFormat("没有名称为{0}的bool参数,请先添加", name));
        return;
    }
    found->second = v;
}

void ParameterManager::Clear() {
    intParameter.clear();
    boolParameter.clear();
}

namespace {
// A function-local static is built on first use, so it does not depend on initialisation order
// across source files.
platform::Ref<StateUpdate>& CurrentTicker() {
    static platform::Ref<StateUpdate> instance;
    return instance;
}
}  // namespace

StateUpdate* StateUpdate::Instance() { return CurrentTicker().Get(); }

// Does not record the new ticker itself; Awake does that.
StateUpdate* StateUpdate::Current() {
    if (StateUpdate* live = Instance()) return live;
    if (!platform::Engine::TryCurrent()) return nullptr;
    return platform::GameObject::Create("StateUpdate")->AddComponent<StateUpdate>();
}

void StateUpdate::Awake() { CurrentTicker() = platform::Ref<StateUpdate>(this); }

void StateUpdate::OnEnable() { m_Loop = StartCoroutine(Loop()); }

// A component disabled on an active object keeps its routines; the loop must not run twice once
// it is enabled again.
void StateUpdate::OnDisable() { StopCoroutine(m_Loop); }

// Only the registered ticker clears the reference. If A woke before B, destroying A leaves B
// registered.
void StateUpdate::OnDestroy() {
    if (CurrentTicker().Get() == this) CurrentTicker().Reset();
}

platform::Routine StateUpdate::Loop() {
    for (;;) {
        // Read on every pass, so a changed interval applies from the next wait.
        if (stateDeltaTime == -1)
            co_await platform::WaitForEndOfFrame{};
        else
            co_await platform::WaitForSeconds{stateDeltaTime};
        // An exception leaving the loop would end the coroutine and all ticking. Handlers after
        // the one that threw are skipped for this tick.
        try {
            updateEvent.Invoke();
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("exception in StateUpdate.updateEvent: ") + e.what());
        } catch (...) {
            platform::Log::Error("unknown exception in StateUpdate.updateEvent");
        }
    }
}

}  // namespace TavoBasic::FSM
