// StateMachine<TKey> with StateBase<TKey>: a minimal keyed state machine (enter, update, end).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "logging/XDebug.h"

namespace TavoBasic::Common {

// Holds states by id and runs at most one of them as current. AddState fills stateDic, GoState
// looks the target up there, ends the current state and enters the new one, and OnUpdate passes
// the tick to the current state. A state reaches its owner through Machine, which AddState sets.
template <class T>
class StateMachine;

template <class T>
class StateBase {
public:
    explicit StateBase(T id) : Id(std::move(id)) {}
    virtual ~StateBase() = default;
    virtual void OnEnter() {}
    virtual void OnUpdate() {}
    virtual void OnEnd() {}

    StateMachine<T>* Machine = nullptr;
    T Id;
};

// The machine shares ownership of its states.
template <class TKey>
class StateMachine {
public:
    void AddState(std::shared_ptr<StateBase<TKey>> state) {
        if (!state) return;
        if (stateDic.count(state->Id) == 0) {
            state->Machine = this;
            stateDic.emplace(state->Id, std::move(state));
        } else if (XDebug::Active(0x40000)) {
            XDebug::LogError("StateMachine Contains State:" + Text(state->Id), 0x40000);
        }
    }

    void RemoveState(const std::shared_ptr<StateBase<TKey>>& state) {
        if (state) RemoveState(state->Id);
    }
    void RemoveState(const TKey& id) {
        auto found = stateDic.find(id);
        if (found == stateDic.end()) return;
        // Removing the current state leaves the machine without one, and OnEnd is not called.
        if (curState == found->second) curState.reset();
        stateDic.erase(found);
    }

    void GoState(const TKey& id) {
        auto found = stateDic.find(id);
        if (found == stateDic.end()) {
            XDebug::LogError("StateMachine no state:" + Text(id), 1);
            return;
        }
        // Going to the state that is already current runs neither OnEnd nor OnEnter.
        if (curState && std::hash<TKey>{}(curState->Id) == std::hash<TKey>{}(id)) return;
        if (curState) curState->OnEnd();
        // Set between the two calls: OnEnd still sees the old id through StateId, OnEnter already
        // sees the new one.
        curState = found->second;
        curState->OnEnter();
    }

    void OnUpdate() {
        if (curState) curState->OnUpdate();
    }
    void Clear() {
        stateDic.clear();
        curState.reset();
    }
    // The states stay registered and OnEnd is not called; a later GoState to the same id enters it
    // afresh.
    void ResetState() { curState.reset(); }

    std::optional<TKey> StateId() const { return curState ? std::optional<TKey>(curState->Id) : std::nullopt; }
    StateBase<TKey>* CurState() const { return curState.get(); }

private:
    static std::string Text(const TKey& id) {
        // A scoped enum has no stream output, so its number is printed; other keys need
        // operator<<.
        if constexpr (std::is_enum_v<TKey>) {
            return std::to_string(static_cast<long long>(id));
        } else {
            std::ostringstream text;
            text << id;
            return text.str();
        }
    }

    std::map<TKey, std::shared_ptr<StateBase<TKey>>> stateDic;
    std::shared_ptr<StateBase<TKey>> curState;
};

}  // namespace TavoBasic::Common
