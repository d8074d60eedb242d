// The animator: parameters, states and transitions, pose blending, the IK pass and clip events.
//
// Sections: the per-engine animation phase; controller and parameters; states and queries; the
// frame update (layers, events); pose; bones; IK.
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/anim/TwoBoneIK.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

namespace platform {

// ---- the per-engine animation phase ----

namespace {

// Plays an AnimatorController on a game object: during the engine's animation phase it advances
// the layers, blends and writes the pose, runs the IK passes and sends the clip events. The
// controller is only read here; m_Parameters and m_Layers hold this animator's own values, index
// for index with the controller's lists, and ResetLayers rebuilds them. State times are
// normalized, 1.0 being one pass of the clip, and they keep growing past 1. IK works on top of the
// pose just written, and the rotations it changes are put back at the start of the next update.
constexpr float kMinLength = 1e-4f;
// Bounds the passes one update may walk when collecting events. A looping clip of the minimum
// length 0.0001 s would otherwise need 10000 passes for a one-second step.
constexpr int kMaxEventPasses = 1000;

// The animators of one engine, walked by its animation system.
struct AnimatorList {
    explicit AnimatorList(Engine& engine) {
        engine.AddSystem(SystemPhase::Animation, [this, &engine] {
            // Works on a copy made of Refs, because events and IK callbacks can enable, disable or
            // destroy animators and so change the list during the walk. An animator added
            // meanwhile is first updated in the next phase, and one that is gone or disabled by
            // its turn is skipped.
            std::vector<Ref<Component>> live(animators.begin(), animators.end());
            const float dt = static_cast<float>(engine.deltaTime());
            for (const auto& ref : live) {
                auto* animator = static_cast<Animator*>(ref.Get());
                if (!animator || !animator->isActiveAndEnabled()) continue;
                Engine::Guard("Animator", animator, [&] { animator->UpdateAnimation(dt); });
            }
        });
    }
    std::vector<Animator*> animators;
};

AnimatorList& CurrentList() { return Engine::CurrentModule<AnimatorList>(); }

glm::vec3 Forward(const Transform& t) { return t.rotation() * glm::vec3(0, 0, 1); }

}  // namespace

Animator::Animator(std::shared_ptr<AnimatorController> controller) { SetRuntimeAnimatorController(std::move(controller)); }

// m_Registered keeps the animator from entering the list twice. The first enable does not reset
// the layers, so a Play or SetBool made before it survives; later enables start from the defaults
// again unless keepAnimatorStateOnDisable is set.
void Animator::OnEnable() {
    if (m_Registered) return;
    CurrentList().animators.push_back(this);
    m_Registered = true;
    if (m_WasDisabled && !keepAnimatorStateOnDisable) ResetLayers();
}

void Animator::OnDisable() {
    if (!m_Registered) return;
    std::erase(CurrentList().animators, this);
    m_Registered = false;
    m_WasDisabled = true;
}

// 32-bit FNV-1a: xor in a byte, then multiply, with unsigned arithmetic so that overflow wraps.
// Reading bytes as unsigned char gives the same result for non-ASCII names whether or not char is
// signed. The returned int may be negative.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Accepts the bare state name or the layer-qualified one, so both "Idle" and "Base Layer.Idle"
// match a state Idle on the layer Base Layer.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const { return Animator::StringToHash(tag) == tagHash; }

// ---- controller and parameters ----

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
    m_Controller = std::move(controller);
    // The track targets are keyed by clip address, so they are dropped together with the
    // controller that kept those clips in use.
    m_Targets.clear();
    ResetLayers();
}

bool Animator::isInitialized() const { return m_Controller && isActiveAndEnabled(); }

// Returns parameters and layers to the controller's defaults and discards events not yet sent.
// Without a controller both lists stay empty. Parameters added to the controller afterwards are
// not seen until the next reset, as lookups run over m_Parameters.size().
void Animator::ResetLayers() {
    m_Parameters.clear();
    m_Layers.clear();
    m_Events.clear();
    if (!m_Controller) return;
    for (const auto& p : m_Controller->parameters) {
        ParameterValue v{p.type};
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        m_Parameters.push_back(v);
    }
    for (size_t i = 0; i < m_Controller->layers.size(); ++i) {
        const auto& layer = m_Controller->layers[i];
        LayerRuntime runtime;
        // The default index is clamped into the list, so a negative one selects the first state. A
        // layer without states keeps the runtime's initial state, and the update and pose code
        // pass over a negative state.
        if (!layer.states.empty())
            runtime.state = std::clamp(layer.defaultState, 0, static_cast<int>(layer.states.size()) - 1);
        // The first layer is always at full weight, whatever its defaultWeight says; it is the
        // base that the others blend over.
        runtime.weight = i == 0 ? 1.0f : layer.defaultWeight;
        m_Layers.push_back(runtime);
    }
}

// The lookup for setters: a missing name or a type mismatch is logged under the setter's name and
// gives null, which makes the set a no-op. The const overload below serves getters and conditions,
// and neither checks the type nor logs.
Animator::ParameterValue* Animator::FindParameter(std::string_view name, AnimatorControllerParameterType type,
                                                  const char* what) {
    if (m_Controller)
        for (size_t i = 0; i < m_Parameters.size(); ++i)
            if (m_Controller->parameters[i].name == name) {
                if (m_Parameters[i].type != type) {
                    Log::Warning(std::string("Animator.") + what + ": parameter '" + std::string(name) +
                                 "' is of another kind");
                    return nullptr;
                }
                return &m_Parameters[i];
            }
    Log::Warning(std::string("Animator.") + what + ": parameter '" + std::string(name) + "' does not exist");
    return nullptr;
}

const Animator::ParameterValue* Animator::FindParameter(std::string_view name) const {
    if (m_Controller)
        for (size_t i = 0; i < m_Parameters.size(); ++i)
            if (m_Controller->parameters[i].name == name) return &m_Parameters[i];
    return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (auto* p = FindParameter(name, AnimatorControllerParameterType::Float, "SetFloat")) p->f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (auto* p = FindParameter(name, AnimatorControllerParameterType::Int, "SetInteger")) p->i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (auto* p = FindParameter(name, AnimatorControllerParameterType::Bool, "SetBool")) p->b = value;
}
void Animator::SetTrigger(std::string_view name) {
    if (auto* p = FindParameter(name, AnimatorControllerParameterType::Trigger, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (auto* p = FindParameter(name, AnimatorControllerParameterType::Trigger, "ResetTrigger")) p->b = false;
}
float Animator::GetFloat(std::string_view name) const {
    const auto* p = FindParameter(name);
    return p ? p->f : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    const auto* p = FindParameter(name);
    return p ? p->i : 0;
}
bool Animator::GetBool(std::string_view name) const {
    const auto* p = FindParameter(name);
    return p ? p->b : false;
}
bool Animator::HasParameter(std::string_view name) const { return FindParameter(name) != nullptr; }

// ---- states and queries ----

int Animator::ResolveLayer(std::string_view stateName, int layer) const {
    // With a layer given, the state must exist on exactly that layer. With a negative layer, the
    // lowest layer that has a state of that name wins. -1 means not found, and callers index
    // m_Layers only after checking for it.
    if (!m_Controller) return -1;
    if (layer >= 0)
        return layer < layerCount() && m_Controller->layers[static_cast<size_t>(layer)].FindState(stateName) >= 0 ? layer
                                                                                                                  : -1;
    for (int i = 0; i < layerCount(); ++i)
        if (m_Controller->layers[static_cast<size_t>(i)].FindState(stateName) >= 0) return i;
    return -1;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    const int l = ResolveLayer(stateName, layer);
    if (l < 0) {
        Log::Warning("Animator.Play: no state named '" + std::string(stateName) + "'" +
                     (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()) + " on " + gameObject().name());
        return;
    }
    LayerRuntime& runtime = m_Layers[static_cast<size_t>(l)];
    const int state = m_Controller->layers[static_cast<size_t>(l)].FindState(stateName);
    // Asking for the state that is already playing, without a time, leaves its time alone, so
    // calling Play in every frame does not restart the clip. During a transition this does not
    // apply: the blend is dropped and the state starts at 0.
    const bool keep = normalizedTime == kKeepTime && runtime.state == state && runtime.next < 0;
    runtime.next = -1;
    runtime.state = state;
    if (!keep) runtime.time = normalizedTime == kKeepTime ? 0.0f : normalizedTime;
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float normalizedTimeOffset) {
    const int l = ResolveLayer(stateName, layer);
    if (l < 0) {
        Log::Warning("Animator.CrossFade: no state named '" + std::string(stateName) + "' on " + gameObject().name());
        return;
    }
    const LayerRuntime& runtime = m_Layers[static_cast<size_t>(l)];
    // The duration is a fraction of the current state's length: 0.25 while a 2 s clip plays makes
    // a blend of 0.5 s. With no current state it is 0, and StartTransition switches at once.
    const float seconds = runtime.state >= 0 ? normalizedDuration * StateLength(l, runtime.state) : 0.0f;
    StartTransition(l, m_Controller->layers[static_cast<size_t>(l)].FindState(stateName), seconds, normalizedTimeOffset);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer, float normalizedTimeOffset) {
    const int l = ResolveLayer(stateName, layer);
    if (l < 0) {
        Log::Warning("Animator.CrossFadeInFixedTime: no state named '" + std::string(stateName) + "' on " +
                     gameObject().name());
        return;
    }
    StartTransition(l, m_Controller->layers[static_cast<size_t>(l)].FindState(stateName), seconds, normalizedTimeOffset);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && m_Layers[static_cast<size_t>(layer)].next >= 0;
}

// A state without a clip counts as one second long, so its normalized time equals seconds at speed
// 1. The lower bound keeps the divisions in AdvanceLayer and CollectEvents from dividing by zero
// for a clip of length 0.
float Animator::StateLength(int layer, int state) const {
    const auto& s = m_Controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    return s.motion ? std::max(s.motion->length, kMinLength) : 1.0f;
}

float Animator::StateSpeed(int layer, int state) const {
    return m_Controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].speed;
}

AnimatorStateInfo Animator::InfoOf(int layer, int state, float time) const {
    AnimatorStateInfo info;
    // An unknown layer or a layer with no state yields a default-constructed info instead of an
    // error, which the two public getters rely on.
    if (layer < 0 || layer >= layerCount() || state < 0) return info;
    const auto& l = m_Controller->layers[static_cast<size_t>(layer)];
    const auto& s = l.states[static_cast<size_t>(state)];
    info.shortNameHash = StringToHash(s.name);
    info.fullPathHash = StringToHash(l.name + "." + s.name);
    info.tagHash = StringToHash(s.tag);
    info.normalizedTime = time;
    info.length = StateLength(layer, state);
    info.speed = s.speed;
    info.loop = s.motion && s.motion->isLooping;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerRuntime& r = m_Layers[static_cast<size_t>(layer)];
    return InfoOf(layer, r.state, r.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!IsInTransition(layer)) return {};
    const LayerRuntime& r = m_Layers[static_cast<size_t>(layer)];
    return InfoOf(layer, r.next, r.nextTime);
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerRuntime& r = m_Layers[static_cast<size_t>(layer)];
    if (r.state < 0) return {};
    const auto& motion = m_Controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(r.state)].motion;
    if (!motion) return {};
    // The current and next weights add up to 1 during a blend: 0.05 s into a 0.2 s transition the
    // current clip reports 0.75 and the next one 0.25. Outside a transition the blend is 0 and the
    // clip has the full weight.
    const float blend = r.next >= 0 && r.transitionDuration > 0 ? r.transitionElapsed / r.transitionDuration : 0.0f;
    return {AnimatorClipInfo{motion, 1.0f - std::clamp(blend, 0.0f, 1.0f)}};
}

std::vector<AnimatorClipInfo> Animator::GetNextAnimatorClipInfo(int layer) const {
    if (!IsInTransition(layer)) return {};
    const LayerRuntime& r = m_Layers[static_cast<size_t>(layer)];
    const auto& motion = m_Controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(r.next)].motion;
    if (!motion) return {};
    const float blend = r.transitionDuration > 0 ? r.transitionElapsed / r.transitionDuration : 1.0f;
    return {AnimatorClipInfo{motion, std::clamp(blend, 0.0f, 1.0f)}};
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    for (int i = 0; i < layerCount(); ++i)
        if (m_Controller->layers[static_cast<size_t>(i)].name == layerName) return i;
    return -1;
}

std::string Animator::GetLayerName(int layer) const {
    return layer >= 0 && layer < layerCount() ? m_Controller->layers[static_cast<size_t>(layer)].name : std::string();
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? m_Layers[static_cast<size_t>(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // Layer 0 is excluded on purpose of the test being "> 0": its weight stays 1, and EvaluatePose
    // treats it as 1 as well.
    if (layer > 0 && layer < layerCount()) m_Layers[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// ---- the frame update ----

bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    // All conditions must hold, and an empty list holds trivially, which is what lets a transition
    // run on its exit time alone. A trigger is read through p->b like a bool.
    for (const AnimatorCondition& c : t.conditions) {
        const ParameterValue* p = FindParameter(c.parameter);
        if (!p) return false;
        const bool isInt = p->type == AnimatorControllerParameterType::Int;
        const float value = isInt ? static_cast<float>(p->i) : p->f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = p->b; break;
            case AnimatorConditionMode::IfNot: ok = !p->b; break;
            case AnimatorConditionMode::Greater: ok = value > c.threshold; break;
            case AnimatorConditionMode::Less: ok = value < c.threshold; break;
            case AnimatorConditionMode::Equals:
                // An int is compared with the threshold rounded to the nearest integer, so a
                // threshold stored as 1.9999999 still equals 2. Floats are compared exactly.
                ok = isInt ? p->i == static_cast<int>(std::lround(c.threshold)) : value == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = isInt ? p->i != static_cast<int>(std::lround(c.threshold)) : value != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Called once a transition has been chosen, so a trigger stays set until some transition uses it.
// Layers share the parameters and advance in order, so a trigger used on layer 0 is already
// cleared when layer 1 is examined in the same update.
void Animator::ConsumeTriggers(const AnimatorStateTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        for (size_t i = 0; i < m_Parameters.size(); ++i)
            if (m_Controller->parameters[i].name == c.parameter &&
                m_Parameters[i].type == AnimatorControllerParameterType::Trigger)
                m_Parameters[i].b = false;
}

void Animator::StartTransition(int layer, int destination, float seconds, float offset) {
    LayerRuntime& r = m_Layers[static_cast<size_t>(layer)];
    // A zero duration, or a layer with nothing to blend from, switches immediately and drops a
    // running blend. Otherwise the current state stays in place as the source, and a transition
    // already under way has its destination replaced.
    if (seconds <= 0.0f || r.state < 0) {
        r.state = destination;
        r.time = offset;
        r.next = -1;
        return;
    }
    r.next = destination;
    r.nextTime = offset;
    r.transitionElapsed = 0.0f;
    r.transitionDuration = seconds;
}

void Animator::CollectEvents(int layer, int state, float from, float to) {
    // Nothing is sent when time stands still or runs backward, as with a zero or negative speed.
    if (!(to > from)) return;
    const auto& motion = m_Controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].motion;
    if (!motion || motion->events.empty()) return;
    const float length = StateLength(layer, state);
    // Positions are in seconds from the start of the state's first pass and are kept in double,
    // because `from` and `to` keep growing while a clip loops.
    const double a0 = static_cast<double>(from) * length, a1 = static_cast<double>(to) * length;
    // The passes run back to back, each event belonging to the pass whose time it falls in: an
    // event is sent once per pass however the frames cut the time.
    auto add = [&](const AnimationEvent& e) { m_Events.push_back({e.functionName, e.stringParameter}); };
    if (!motion->isLooping) {
        // The interval includes its start and excludes its end, so consecutive frames neither
        // repeat nor lose an event. An event at exactly the clip's length is still sent, since the
        // state's time is not stopped at 1.
        for (const AnimationEvent& e : motion->events)
            if (a0 <= e.time && e.time < a1) add(e);
        return;
    }
    // Starting one pass early covers an event whose time equals the length, which lies where the
    // next pass begins. For a 2 s clip moving from 3.9 s to 4.1 s, passes 0 to 2 are tried, and an
    // event at 0.05 is found in pass 2 at 4.05.
    const long first = static_cast<long>(std::floor(a0 / length)) - 1;
    const long last = std::min(static_cast<long>(std::floor(a1 / length)), first + kMaxEventPasses);
    for (long k = first; k <= last; ++k)
        for (const AnimationEvent& e : motion->events) {
            const double at = static_cast<double>(k) * length + e.time;
            if (a0 <= at && at < a1) add(e);
        }
}

void Animator::AdvanceLayer(int layer, float deltaTime) {
    LayerRuntime& r = m_Layers[static_cast<size_t>(layer)];
    if (r.state < 0) return;
    const float previous = r.time;
    // Seconds become normalized time: 0.1 s at speed 1 on a 2 s clip adds 0.05.
    r.time += deltaTime * StateSpeed(layer, r.state) / StateLength(layer, r.state);
    CollectEvents(layer, r.state, previous, r.time);

    // Both states keep playing and sending events during a blend. The return below means that
    // authored transitions are not examined until the blend has finished, nor in the update that
    // finishes it.
    if (r.next >= 0) {
        const float previousNext = r.nextTime;
        r.nextTime += deltaTime * StateSpeed(layer, r.next) / StateLength(layer, r.next);
        CollectEvents(layer, r.next, previousNext, r.nextTime);
        // The absolute value lets the blend finish even when the animator's speed is negative and
        // both clips run backward.
        r.transitionElapsed += std::abs(deltaTime);
        if (r.transitionElapsed >= r.transitionDuration) {
            r.state = r.next;
            r.time = r.nextTime;
            r.next = -1;
        }
        return;
    }

    const auto& layerData = m_Controller->layers[static_cast<size_t>(layer)];
    const auto& motion = layerData.states[static_cast<size_t>(r.state)].motion;
    const bool loops = motion && motion->isLooping;
    auto exitTimeReached = [&](float exitTime) {
        // In a looping clip an exit time below 1 is met once per pass, at the moment it is
        // crossed. For 0.9, moving from 0.85 to 0.95 takes the floor from -1 to 0 and counts;
        // moving from 0.95 to 1.05 does not. Other cases hold from the exit time onward.
        if (loops && exitTime < 1.0f) return std::floor(r.time - exitTime) > std::floor(previous - exitTime);
        return r.time >= exitTime;
    };
    // Any-state transitions are looked at first, then the current state's, each in authored order.
    for (int pass = 0; pass < 2; ++pass) {
        const int source = pass == 0 ? AnimatorStateTransition::kAnyState : r.state;
        for (const AnimatorStateTransition& t : layerData.transitions) {
            if (t.source != source || t.destination < 0) continue;
            // Without this, an any-state transition whose condition stays true, such as an int
            // equal to 2, would restart its own destination again and again.
            if (source == AnimatorStateTransition::kAnyState && t.destination == r.state && !t.canTransitionToSelf)
                continue;
            // A transition with an exit time has to reach it first. One without an exit time needs
            // at least one condition, so a transition with neither never starts by itself.
            if (t.hasExitTime ? !exitTimeReached(t.exitTime) : t.conditions.empty()) continue;
            if (!ConditionsHold(t)) continue;
            ConsumeTriggers(t);
            // A non-fixed duration is a fraction of the state being left: 0.25 on a 2 s clip lasts
            // 0.5 s.
            const float seconds = t.hasFixedDuration ? t.duration : t.duration * StateLength(layer, r.state);
            StartTransition(layer, t.destination, seconds, t.offset);
            return;
        }
    }
}

void Animator::UpdateAnimation(float deltaTime) {
    // Last frame's IK lasted one frame: put the animated rotations back before this pose.
    for (auto& [object, rotation] : m_Restore)
        if (GameObject* o = object.Get()) o->transform().SetLocalRotation(rotation);
    m_Restore.clear();
    if (!m_Controller || m_Layers.empty()) return;

    const float dt = deltaTime * speed;
    for (int i = 0; i < layerCount(); ++i) AdvanceLayer(i, dt);
    EvaluatePose();
    for (int i = 0; i < layerCount(); ++i)
        if (m_Controller->layers[static_cast<size_t>(i)].iKPass) RunIKPass(i);

    // Events go out last, so receivers see the finished pose. The list is moved to a local first
    // because a receiver may change the controller, which clears m_Events, and the Ref stops the
    // loop once the object has been destroyed.
    std::vector<PendingEvent> events;
    events.swap(m_Events);
    Ref<GameObject> self(&gameObject());
    for (const PendingEvent& e : events) {
        if (!self) break;
        self->SendMessage(e.functionName, std::any(e.argument));
    }
}

// ---- pose ----

const std::vector<Ref<GameObject>>& Animator::TrackTargets(const AnimationClip& clip) {
    // Looks up each track's transform once per clip and reuses the result; a changed number of
    // tracks forces a new lookup. A target that was not found is cached as null as well, so after
    // objects are added or renamed Rebind is needed for them to be picked up.
    auto it = m_Targets.find(&clip);
    if (it != m_Targets.end() && it->second.size() == clip.tracks.size()) return it->second;
    std::vector<Ref<GameObject>> targets;
    targets.reserve(clip.tracks.size());
    for (const BoneTrack& track : clip.tracks) {
        Transform* t = nullptr;
        if (track.bone)
            t = FindBone(*track.bone);
        else if (track.path.empty())
            t = &transform();
        else
            t = transform().Find(track.path);
        targets.emplace_back(t ? &t->gameObject() : nullptr);
    }
    return m_Targets[&clip] = std::move(targets);
}

void Animator::EvaluatePose() {
    struct Pose {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
        bool set[3] = {false, false, false};
    };
    // Ordered by first touch so the writes are deterministic.
    std::vector<std::pair<Transform*, Pose>> poses;
    std::unordered_map<Transform*, size_t> index;
    // A pose starts from the transform's present local values and is then changed by the layers in
    // order. The reference points into a vector and is valid until the next call that adds an
    // entry.
    auto poseOf = [&](Transform* t) -> Pose& {
        auto [it, added] = index.try_emplace(t, poses.size());
        if (added) poses.push_back({t, Pose{t->localPosition(), t->localRotation(), t->localScale()}});
        return poses[it->second].second;
    };

    // Later layers blend over the result of the earlier ones, so on a shared bone the highest
    // layer with weight 1 wins. Nothing is written to the transforms until all layers are done.
    for (int layer = 0; layer < layerCount(); ++layer) {
        const LayerRuntime& r = m_Layers[static_cast<size_t>(layer)];
        const float layerWeight = layer == 0 ? 1.0f : r.weight;
        if (r.state < 0 || layerWeight <= 0.0f) continue;
        const float blend =
            r.next >= 0 ? std::clamp(r.transitionDuration > 0 ? r.transitionElapsed / r.transitionDuration : 1.0f, 0.0f, 1.0f)
                        : 0.0f;

        // Samples of the current state (slot 0) and of the transition's destination (slot 1).
        struct Sample {
            glm::vec3 v[2][3];
            glm::quat q[2];
            bool has[2][3] = {{false, false, false}, {false, false, false}};
        };
        std::vector<std::pair<Transform*, Sample>> samples;
        std::unordered_map<Transform*, size_t> sampleIndex;
        auto sampleState = [&](int state, float normalized, int slot) {
            const auto& motion = m_Controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].motion;
            if (!motion) return;
            const float length = std::max(motion->length, kMinLength);
            // A looping clip uses the fraction of the time, so 2.25 samples at a quarter of the
            // clip and -0.25 at three quarters. Other clips hold their first or last frame outside
            // 0 to 1.
            const float clipTime =
                motion->isLooping ? (normalized - std::floor(normalized)) * length : std::clamp(normalized, 0.0f, 1.0f) * length;
            const auto& targets = TrackTargets(*motion);
            for (size_t k = 0; k < motion->tracks.size(); ++k) {
                GameObject* object = targets[k].Get();
                if (!object) continue;
                Transform* t = &object->transform();
                // Samples are gathered per transform, not per track, so the two states can be
                // paired on a bone even if their clips list the tracks in different orders.
                auto [it, added] = sampleIndex.try_emplace(t, samples.size());
                if (added) samples.push_back({t, Sample{}});
                Sample& s = samples[it->second].second;
                const BoneTrack& track = motion->tracks[k];
                if (!track.position.empty()) {
                    s.v[slot][0] = track.SamplePosition(clipTime);
                    s.has[slot][0] = true;
                }
                if (!track.rotation.empty()) {
                    s.q[slot] = track.SampleRotation(clipTime);
                    s.has[slot][1] = true;
                }
                if (!track.scale.empty()) {
                    s.v[slot][2] = track.SampleScale(clipTime);
                    s.has[slot][2] = true;
                }
            }
        };
        sampleState(r.state, r.time, 0);
        if (r.next >= 0) sampleState(r.next, r.nextTime, 1);

        for (auto& [t, s] : samples) {
            Pose& p = poseOf(t);
            for (int channel = 0; channel < 3; ++channel) {
                const bool a = s.has[0][channel], b = s.has[1][channel];
                if (!a && !b) continue;
                if (channel == 1) {
                    // When both states animate the channel, they blend with each other. When one
                    // does, it blends with the value the pose already holds: at blend 0.25 an
                    // outgoing-only track counts for 0.75 and an incoming-only one for 0.25.
                    glm::quat q = a && b ? glm::slerp(s.q[0], s.q[1], blend)
                                  : a    ? glm::slerp(p.rotation, s.q[0], 1.0f - blend)
                                         : glm::slerp(p.rotation, s.q[1], blend);
                    p.rotation = glm::normalize(glm::slerp(p.rotation, q, layerWeight));
                } else {
                    glm::vec3& base = channel == 0 ? p.position : p.scale;
                    const glm::vec3 v = a && b ? glm::mix(s.v[0][channel], s.v[1][channel], blend)
                                        : a    ? glm::mix(base, s.v[0][channel], 1.0f - blend)
                                               : glm::mix(base, s.v[1][channel], blend);
                    base = glm::mix(base, v, layerWeight);
                }
                // Marks the channel as animated, so the final loop leaves the others untouched. A
                // clip with rotation tracks alone does not overwrite positions that other code has
                // set.
                p.set[channel] = true;
            }
        }
    }
    for (auto& [t, p] : poses) {
        if (p.set[0]) t->SetLocalPosition(p.position);
        if (p.set[1]) t->SetLocalRotation(p.rotation);
        if (p.set[2]) t->SetLocalScale(p.scale);
    }
}

// ---- bones ----

Transform* Animator::FindBone(HumanBodyBones bone) const {
    // Returns the cached object while it is alive; otherwise it searches by name, the custom name
    // before the standard one, and the animator's own object before its descendants. A failed
    // search is not remembered, so a bone that appears later is found by the next call.
    const auto i = static_cast<size_t>(bone);
    if (i >= m_BoneCache.size()) return nullptr;
    if (GameObject* cached = m_BoneCache[i].Get()) return &cached->transform();
    auto named = m_BoneNames.find(static_cast<int>(bone));
    const std::string name = named != m_BoneNames.end() ? named->second : std::string(HumanBoneName(bone));
    Transform* found = gameObject().name() == name ? &transform() : transform().FindDeep(name);
    m_BoneCache[i] = found ? Ref<GameObject>(&found->gameObject()) : Ref<GameObject>();
    return found;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const { return FindBone(bone); }

void Animator::SetHumanBoneName(HumanBodyBones bone, std::string transformName) {
    m_BoneNames[static_cast<int>(bone)] = std::move(transformName);
    // The cache is checked before the name, so without clearing it a bone already found under the
    // old name would go on being returned.
    Rebind();
}

void Animator::Rebind() {
    for (auto& ref : m_BoneCache) ref.Reset();
    m_Targets.clear();
}

// ---- IK ----

namespace {
struct Limb {
    HumanBodyBones upper, mid, end;
};
Limb LimbOf(AvatarIKGoal goal) {
    switch (goal) {
        case AvatarIKGoal::LeftFoot:
            return {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot};
        case AvatarIKGoal::RightFoot:
            return {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot};
        case AvatarIKGoal::LeftHand:
            return {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand};
        case AvatarIKGoal::RightHand:
            return {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand};
    }
    return {};
}
}  // namespace

void Animator::SetIKPosition(AvatarIKGoal goal, const glm::vec3& worldPosition) {
    // The IK setters take effect only while RunIKPass is calling OnAnimatorIK. Calls made
    // elsewhere are ignored silently, because the next pass would reset the goals anyway.
    if (m_InIKPass) m_Goals[static_cast<size_t>(goal)].position = worldPosition;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const glm::quat& worldRotation) {
    if (m_InIKPass) m_Goals[static_cast<size_t>(goal)].rotation = glm::normalize(worldRotation);
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    if (m_InIKPass) m_Goals[static_cast<size_t>(goal)].positionWeight = std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    if (m_InIKPass) m_Goals[static_cast<size_t>(goal)].rotationWeight = std::clamp(weight, 0.0f, 1.0f);
}
glm::vec3 Animator::GetIKPosition(AvatarIKGoal goal) const { return m_Goals[static_cast<size_t>(goal)].position; }
glm::quat Animator::GetIKRotation(AvatarIKGoal goal) const { return m_Goals[static_cast<size_t>(goal)].rotation; }
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const { return m_Goals[static_cast<size_t>(goal)].positionWeight; }
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const { return m_Goals[static_cast<size_t>(goal)].rotationWeight; }

void Animator::SetLookAtPosition(const glm::vec3& worldPosition) {
    if (m_InIKPass) m_LookAtPosition = worldPosition;
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
    if (!m_InIKPass) return;
    m_LookAtWeight = std::clamp(weight, 0.0f, 1.0f);
    m_LookAtBody = std::clamp(bodyWeight, 0.0f, 1.0f);
    m_LookAtHead = std::clamp(headWeight, 0.0f, 1.0f);
    m_LookAtEyes = std::clamp(eyesWeight, 0.0f, 1.0f);
    m_LookAtClamp = std::clamp(clampWeight, 0.0f, 1.0f);
}

void Animator::SetBoneLocalRotation(HumanBodyBones bone, const glm::quat& localRotation) {
    // Overrides are queued and written at the end of the pass. If a bone is set twice, the later
    // entry is applied last and wins.
    if (m_InIKPass) m_BoneOverrides.emplace_back(bone, glm::normalize(localRotation));
}

void Animator::RememberForRestore(Transform& bone) {
    // Keeps the first rotation recorded for a bone. When look-at, a limb and an override, or
    // several layers, touch the same bone, later calls would record a rotation already altered by
    // IK instead of the animated one.
    for (const auto& [object, rotation] : m_Restore)
        if (object.Get() == &bone.gameObject()) return;
    m_Restore.emplace_back(Ref<GameObject>(&bone.gameObject()), bone.localRotation());
}

void Animator::RunIKPass(int layer) {
    // Goals start at the animated pose with zero weights, so receivers have to set the weights
    // again in each pass. One that raises a weight without giving a target holds the limb's end
    // where the animation put it.
    for (size_t g = 0; g < m_Goals.size(); ++g) {
        Goal& goal = m_Goals[g];
        Transform* end = FindBone(LimbOf(static_cast<AvatarIKGoal>(g)).end);
        goal.position = end ? end->position() : glm::vec3(0.0f);
        goal.rotation = end ? end->rotation() : glm::quat(1, 0, 0, 0);
        goal.positionWeight = goal.rotationWeight = 0.0f;
    }
    m_LookAtWeight = 0.0f;
    m_BoneOverrides.clear();

    std::vector<Ref<Component>> receivers;
    // Collected as Refs before the calls, since a callback may add or remove components and
    // disturb a loop over the live list.
    for (const auto& c : gameObject().components()) receivers.emplace_back(c.get());
    m_InIKPass = true;
    for (const auto& ref : receivers) {
        Component* c = ref.Get();
        if (!c || c->IsDestroying()) continue;
        Engine::Guard("OnAnimatorIK", c, [&] { c->OnAnimatorIK(layer); });
    }
    m_InIKPass = false;

    if (m_LookAtWeight > 0.0f) {
        // Each bone turns its forward (+Z) toward the point by its share, within the clamp.
        const float limit = (1.0f - m_LookAtClamp) * glm::pi<float>();
        auto turn = [&](HumanBodyBones boneId, float share) {
            Transform* bone = FindBone(boneId);
            if (!bone || share <= 0.0f) return;
            const glm::vec3 to = m_LookAtPosition - bone->position();
            // With the point at the bone itself there is no direction, and normalizing would
            // divide by zero.
            if (glm::dot(to, to) < 1e-12f) return;
            const glm::vec3 from = glm::normalize(Forward(*bone));
            const glm::vec3 dir = glm::normalize(to);
            const float angle = std::acos(std::clamp(glm::dot(from, dir), -1.0f, 1.0f));
            // The limit is applied before the weights. A point 120 degrees away with a clamp of
            // 0.5, share 1 and weight 0.5 gives 90 * 0.5 = 45 degrees, so the slerp below goes
            // 45/120 = 0.375 of the way.
            const float applied = std::min(angle, limit) * share * m_LookAtWeight;
            if (applied <= 0.0f) return;
            RememberForRestore(*bone);
            const glm::quat full = RotationBetween(from, dir);
            // The turn is computed in world space, so it multiplies the bone's world rotation from
            // the left.
            bone->SetRotation(glm::slerp(glm::quat(1, 0, 0, 0), full, angle > 0 ? applied / angle : 0.0f) * bone->rotation());
        };
        // The body turns first, using the best upper-body bone the rig has and half the body
        // weight. The head and then the eyes measure their angles after that, so they cover what
        // remains instead of adding a full turn each.
        turn(FindBone(HumanBodyBones::UpperChest) ? HumanBodyBones::UpperChest
             : FindBone(HumanBodyBones::Chest)    ? HumanBodyBones::Chest
                                                  : HumanBodyBones::Spine,
             m_LookAtBody * 0.5f);
        turn(HumanBodyBones::Head, m_LookAtHead);
        turn(HumanBodyBones::LeftEye, m_LookAtEyes);
        turn(HumanBodyBones::RightEye, m_LookAtEyes);
    }

    // Limbs are solved after the look-at because turning the chest carries the arms along; in the
    // reverse order the hands would be pulled off their targets.
    for (size_t g = 0; g < m_Goals.size(); ++g) {
        const Goal& goal = m_Goals[g];
        if (goal.positionWeight <= 0.0f && goal.rotationWeight <= 0.0f) continue;
        const Limb limb = LimbOf(static_cast<AvatarIKGoal>(g));
        Transform* upper = FindBone(limb.upper);
        Transform* mid = FindBone(limb.mid);
        Transform* end = FindBone(limb.end);
        // A limb is solved only if all three bones exist; with one missing, the animated pose
        // stays as it is.
        if (!upper || !mid || !end) continue;
        RememberForRestore(*upper);
        RememberForRestore(*mid);
        RememberForRestore(*end);
        SolveTwoBoneIK(*upper, *mid, *end, goal.position, goal.positionWeight, goal.rotation, goal.rotationWeight);
    }

    // Written last, so an explicit rotation replaces what look-at or the limb solver did to the
    // same bone.
    for (const auto& [boneId, rotation] : m_BoneOverrides)
        if (Transform* bone = FindBone(boneId)) {
            RememberForRestore(*bone);
            bone->SetLocalRotation(rotation);
        }
}

}  // namespace platform
