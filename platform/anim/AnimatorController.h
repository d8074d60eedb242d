// The data an animator plays: parameters, layers of named states with their clips, and transitions
// with durations and conditions on the parameters. Built in code or loaded from JSON.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/resources/Asset.h"

namespace platform {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// If / IfNot test a bool or trigger; Greater / Less a float or int; Equals / NotEqual an int.
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> motion;  // null: an empty state of one second
    float speed = 1.0f;
    std::string tag;
};

// A transition from a state (or from any state, source kAnyState) to another. It starts when all its
// conditions hold and, with hasExitTime, once the source passes exitTime (normalised); it lasts
// `duration` seconds (or that fraction of the source state's length without hasFixedDuration), and
// the destination starts at normalised time `offset`. A running transition is not interrupted.
struct AnimatorStateTransition {
    static constexpr int kAnyState = -1;
    int source = kAnyState;
    int destination = 0;
    float duration = 0.25f;
    bool hasFixedDuration = true;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float offset = 0.0f;
    // Any-state transitions only: whether one may restart the state that is already playing.
    bool canTransitionToSelf = false;
    std::vector<AnimatorCondition> conditions;

    AnimatorStateTransition& AddCondition(AnimatorConditionMode mode, float threshold, std::string parameter);
};

// Layers above the first override the ones below by their weight, for the bones their clips animate.
struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1.0f;
    bool iKPass = false;  // whether the animator runs the IK pass (OnAnimatorIK) for this layer
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> transitions;

    // -1 when there is no state of that name.
    int FindState(std::string_view stateName) const;
    AnimatorState& AddState(std::string stateName, std::shared_ptr<AnimationClip> motion = nullptr);
    // `from` empty or "Any State" means any state. Asserts that both states exist.
    AnimatorStateTransition& AddTransition(std::string_view from, std::string_view to);
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    AnimatorControllerParameter& AddParameter(std::string parameterName, AnimatorControllerParameterType type);
    AnimatorControllerLayer& AddLayer(std::string layerName);
    // Every distinct clip of every state, in layer and state order.
    std::vector<std::shared_ptr<AnimationClip>> animationClips() const;
};

}  // namespace platform
