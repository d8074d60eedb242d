// The animator: plays an AnimatorController on its object's bone hierarchy. Start here.
//
// Each frame, in the engine's animation phase (after Update, before LateUpdate), every enabled
// animator on an active object: advances its layers' states and transitions by the frame's game
// time times `speed`, writes the blended pose onto the bone transforms, runs the IK pass of every
// layer that has one (OnAnimatorIK(layer) on the components of its object, then look-at, two-bone
// limb IK and local-rotation overrides), and then delivers the clip events it passed.
//
// Clip events: an event reaching time t is sent once per pass of its clip over t, as the by-name
// message `functionName` to every component of the animator's object (GameObject::SendMessage),
// with `stringParameter` as a std::string in the std::any. A receiver answers in OnMessage.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/HumanBodyBones.h"
#include "platform/core/Component.h"

namespace platform {

class Transform;
class GameObject;

struct AnimatorStateInfo {
    int fullPathHash = 0;   // hash of "<layer name>.<state name>"
    int shortNameHash = 0;  // hash of the state name
    float normalizedTime = 0.0f;  // whole part: completed passes; past 1 on a clip that does not loop
    float length = 0.0f;          // seconds of one pass at speed 1
    float speed = 1.0f;
    bool loop = false;
    int tagHash = 0;

    // Whether the state's name or "<layer>.<name>" is `name`.
    bool IsName(std::string_view name) const;
    bool IsTag(std::string_view tag) const;
};

struct AnimatorClipInfo {
    std::shared_ptr<AnimationClip> clip;
    float weight = 0.0f;
};

class Animator : public Component {
public:
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    Animator() = default;
    explicit Animator(std::shared_ptr<AnimatorController> controller);

    // The controller played; setting one starts every layer in its default state.
    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return m_Controller; }
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);
    // Whether the animator can play: it has a controller, is enabled and its object is active.
    bool isInitialized() const;
    // Playback speed of every layer (0 holds the pose and the clock of every state).
    float speed = 1.0f;
    // Whether disabling (or deactivating the object) keeps states and parameters; by default a
    // re-enabled animator starts over from its default states and parameter values.
    bool keepAnimatorStateOnDisable = false;

    // Parameters. Unknown names and wrong kinds are ignored with a warning naming the parameter.
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    // A trigger stays set until a transition that tests it starts (or ResetTrigger).
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Starts `stateName` at once on `layer` (-1: the first layer that has it), at `normalizedTime`.
    // With kKeepTime a state that is already playing goes on, another starts from 0. A running
    // transition is dropped. Unknown states are ignored with a warning.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    // A transition to `stateName` lasting `normalizedDuration` of the current state's length
    // (CrossFadeInFixedTime: that many seconds).
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = 0.0f);
    void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1,
                              float normalizedTimeOffset = 0.0f);

    bool IsInTransition(int layer) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The destination of the running transition (zeros when there is none).
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    // The clips of the current (or next) state with their blend weights.
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetNextAnimatorClipInfo(int layer) const;

    int layerCount() const { return static_cast<int>(m_Layers.size()); }
    int GetLayerIndex(std::string_view layerName) const;
    std::string GetLayerName(int layer) const;
    // The base layer's weight is always 1.
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Humanoid bones: a bone is the descendant transform named after it ("Hips", "LeftHand", ...)
    // unless SetHumanBoneName maps it to another name. Null when absent.
    Transform* GetBoneTransform(HumanBodyBones bone) const;
    void SetHumanBoneName(HumanBodyBones bone, std::string transformName);
    // Forgets the bones and track targets found so far (after the hierarchy changed).
    void Rebind();

    // IK, during OnAnimatorIK only (outside it the calls are ignored). Every pass starts with each
    // goal at its limb end's animated pose and weight 0. Weights are clamped to [0, 1].
    void SetIKPosition(AvatarIKGoal goal, const glm::vec3& worldPosition);
    void SetIKRotation(AvatarIKGoal goal, const glm::quat& worldRotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    glm::vec3 GetIKPosition(AvatarIKGoal goal) const;
    glm::quat GetIKRotation(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetLookAtPosition(const glm::vec3& worldPosition);
    // bodyWeight turns the chest, headWeight the head, eyesWeight the eyes; clampWeight 0 leaves the
    // head free, 1 holds it, 0.5 allows 90 degrees.
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f);
    // Sets a bone's local rotation after the IK of this pass. Like every IK result it lasts one frame.
    void SetBoneLocalRotation(HumanBodyBones bone, const glm::quat& localRotation);

    // Advances and evaluates now by `deltaTime` seconds (the animation phase calls it each frame).
    void UpdateAnimation(float deltaTime);

    static int StringToHash(std::string_view name);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct ParameterValue {
        AnimatorControllerParameterType type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct LayerRuntime {
        int state = -1;
        float time = 0.0f;  // normalised
        int next = -1;
        float nextTime = 0.0f;
        float transitionElapsed = 0.0f;
        float transitionDuration = 0.0f;
        float weight = 1.0f;
    };
    struct Goal {
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
    };
    struct PendingEvent {
        std::string functionName;
        std::string argument;
    };

    void ResetLayers();
    ParameterValue* FindParameter(std::string_view name, AnimatorControllerParameterType type, const char* what);
    const ParameterValue* FindParameter(std::string_view name) const;
    int ResolveLayer(std::string_view stateName, int layer) const;
    float StateLength(int layer, int state) const;
    float StateSpeed(int layer, int state) const;
    AnimatorStateInfo InfoOf(int layer, int state, float time) const;
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    void ConsumeTriggers(const AnimatorStateTransition& t);
    void StartTransition(int layer, int destination, float seconds, float offset);
    void AdvanceLayer(int layer, float deltaTime);
    void CollectEvents(int layer, int state, float from, float to);
    void EvaluatePose();
    void RunIKPass(int layer);
    const std::vector<Ref<GameObject>>& TrackTargets(const AnimationClip& clip);
    Transform* FindBone(HumanBodyBones bone) const;
    void RememberForRestore(Transform& bone);

    std::shared_ptr<AnimatorController> m_Controller;
    std::vector<ParameterValue> m_Parameters;  // same order as the controller's
    std::vector<LayerRuntime> m_Layers;
    std::vector<PendingEvent> m_Events;

    std::unordered_map<int, std::string> m_BoneNames;  // SetHumanBoneName overrides
    mutable std::array<Ref<GameObject>, static_cast<size_t>(HumanBodyBones::LastBone)> m_BoneCache{};
    // Track targets per clip, in track order (absent where the bone was not found).
    std::unordered_map<const AnimationClip*, std::vector<Ref<GameObject>>> m_Targets;

    bool m_InIKPass = false;
    std::array<Goal, 4> m_Goals{};
    glm::vec3 m_LookAtPosition{0.0f};
    float m_LookAtWeight = 0.0f, m_LookAtBody = 0.0f, m_LookAtHead = 1.0f, m_LookAtEyes = 0.0f, m_LookAtClamp = 0.5f;
    std::vector<std::pair<HumanBodyBones, glm::quat>> m_BoneOverrides;
    // Bones the IK moved last frame and their animated local rotation, put back before the next pose.
    std::vector<std::pair<Ref<GameObject>, glm::quat>> m_Restore;

    bool m_Registered = false;
    bool m_WasDisabled = false;
};

}  // namespace platform
