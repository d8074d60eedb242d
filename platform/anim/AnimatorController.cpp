// Building controllers: parameters, layers, states and transitions.
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <cassert>

namespace platform {

// Assembles controller data by appending to plain vectors, each Add call handing back a reference
// to the new element so the caller can fill in the rest. Transitions store state indices looked up
// by name, so states go in before the transitions that use them, and reordering them later would
// break the links. A returned reference holds only until its vector grows again.
AnimatorStateTransition& AnimatorStateTransition::AddCondition(AnimatorConditionMode mode, float threshold,
                                                               std::string parameter) {
    conditions.push_back(AnimatorCondition{mode, std::move(parameter), threshold});
    return *this;
}

// With duplicate names the first state wins, so later ones can't be reached by name.
int AnimatorControllerLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

AnimatorState& AnimatorControllerLayer::AddState(std::string stateName, std::shared_ptr<AnimationClip> motion) {
    AnimatorState state;
    state.name = std::move(stateName);
    state.motion = std::move(motion);
    states.push_back(std::move(state));
    return states.back();
}

AnimatorStateTransition& AnimatorControllerLayer::AddTransition(std::string_view from, std::string_view to) {
    AnimatorStateTransition t;
    t.source = (from.empty() || from == "Any State") ? AnimatorStateTransition::kAnyState : FindState(from);
    t.destination = FindState(to);
    assert(t.destination >= 0 && "AddTransition: add the destination state first");
    // A failed lookup gives -1, the same value as kAnyState, so the index alone can't reveal a
    // missing source and the name is tested too.
    assert((t.source >= 0 || from.empty() || from == "Any State") && "AddTransition: add the source state first");
    transitions.push_back(std::move(t));
    return transitions.back();
}

AnimatorControllerParameter& AnimatorController::AddParameter(std::string parameterName,
                                                              AnimatorControllerParameterType type) {
    AnimatorControllerParameter p;
    p.name = std::move(parameterName);
    p.type = type;
    parameters.push_back(std::move(p));
    return parameters.back();
}

AnimatorControllerLayer& AnimatorController::AddLayer(std::string layerName) {
    AnimatorControllerLayer layer;
    layer.name = std::move(layerName);
    layers.push_back(std::move(layer));
    return layers.back();
}

// Clips are compared by pointer, so two separate clips with equal content are both listed. States
// without a motion are skipped.
std::vector<std::shared_ptr<AnimationClip>> AnimatorController::animationClips() const {
    std::vector<std::shared_ptr<AnimationClip>> out;
    for (const auto& layer : layers)
        for (const auto& state : layer.states)
            if (state.motion && std::find(out.begin(), out.end(), state.motion) == out.end())
                out.push_back(state.motion);
    return out;
}

}  // namespace platform
