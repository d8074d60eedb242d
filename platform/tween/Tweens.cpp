// The tween runner (one per engine) and the value kinds behind the Tweens factory functions.
//
// Sections: runner; factories; kill and query. The value kinds live in TweenKinds.h.
#include "platform/tween/Tweens.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/tween/TweenKinds.h"

namespace platform {

using detail::EmptyTween;
using detail::PathTween;
using detail::PunchOffsets;
using detail::ShakeOffsets;
using detail::RotationTween;
using detail::TweenCore;
using detail::ValueTween;

namespace {

// ---- runner ----

// The tweens of one engine, advanced by its tween system.
struct Runner {
    explicit Runner(Engine& engine) {
        // The lambda keeps the addresses of this runner and the engine, so both must stay in place
        // for as long as the system can run.
        engine.AddSystem(SystemPhase::Animation, [this, &engine] { Pass(engine); }, kTweenSystemOrder);
    }
    // Shared ownership keeps a core in existence while it is listed, whether or not the caller
    // still holds the Tween.
    std::vector<std::shared_ptr<TweenCore>> live;
    // New tweens wait here because a callback may make one while Pass walks `live`; pushing
    // straight into that vector could reallocate it in mid-loop. They join at the start of the
    // next pass.
    std::vector<std::shared_ptr<TweenCore>> added;  // made since the last pass

    void Pass(Engine& engine) {
        if (!added.empty()) {
            live.insert(live.end(), added.begin(), added.end());
            added.clear();
        }
        const size_t count = live.size();
        for (size_t i = 0; i < count; ++i) {
            TweenCore& c = *live[i];
            // A callback earlier in this pass may have ended this tween; it stays listed until the
            // sweep at the end.
            if (c.killed || c.complete) continue;
            // This comes before Advance because the getters and setters hold plain pointers to
            // their objects and must not run once the target is gone. Killing with false skips the
            // jump to the end value.
            if (c.TargetGone()) {
                c.Kill(false);
                continue;
            }
            double dt;
            if (c.firstAdvance) {
                // Time since the tween was made, so it counts from its making, wherever in the frame.
                dt = c.unscaled ? engine.realtimeSinceStartup() - c.createdRealTime : engine.time() - c.createdGameTime;
                // A clock that reads no later than the creation stamp gives a step of zero, never
                // a negative one.
                dt = dt > 0.0 ? dt : 0.0;
                // Cleared before Advance, so a callback that throws does not make the time since
                // creation count a second time on the next pass.
                c.firstAdvance = false;
            } else {
                dt = c.unscaled ? engine.unscaledDeltaTime() : engine.deltaTime();
            }
            // A failing callback is logged and the loop goes on to the other tweens. The failed
            // one is not killed here: unless it is already marked killed or complete, it advances
            // again next pass.
            try {
                c.Advance(dt);
            } catch (const std::exception& e) {
                Log::Error(std::string("tween callback failed: ") + e.what());
            } catch (...) {
                Log::Error("tween callback failed");
            }
        }
        // Removal waits until the walk is over, since erasing inside it would shift the indices
        // and could free a core whose Advance is still on the stack.
        std::erase_if(live, [](const std::shared_ptr<TweenCore>& c) { return c->killed || c->complete; });
    }

    // Visits the tweens in `live` and those still waiting in `added`, so one made a moment ago can
    // be found or killed before its first pass. The state is tested just before each call: a tween
    // ended by an earlier callback is skipped, and one made during the walk is not visited.
    template <class Fn>
    void ForEachLive(Fn&& fn) {
        // Copies: a callback run by fn may make or kill tweens.
        auto a = live;
        auto b = added;
        for (auto& c : a)
            if (!c->killed && !c->complete) fn(c);
        for (auto& c : b)
            if (!c->killed && !c->complete) fn(c);
    }
};

Runner& CurrentRunner() { return Engine::CurrentModule<Runner>(); }

// ---- helpers of the factories ----

template <class T>
Tween MakeValue(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    // No target is set here; factories that work on an object add it to the returned Tween.
    return Tweens::Adopt(std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end), duration);
}

// A transform tween that writes one axis of a vector property and reads the others live.
Tween Axis(Transform& t, int axis, float end, float duration, glm::vec3 (Transform::*get)() const,
           void (Transform::*set)(const glm::vec3&)) {
    // The lambdas outlive this call, so they copy a pointer instead of capturing the reference
    // parameter. SetTarget below ties the tween to the object, which lets Pass stop it before the
    // pointer is used too late.
    Transform* p = &t;
    return MakeValue<float>([p, axis, get] { return (p->*get)()[axis]; },
                            [p, axis, get, set](float v) {
                                // The whole vector is read again on every step, so tweens on other
                                // axes keep their progress: MoveX and MoveY can run together on
                                // one transform without undoing each other.
                                glm::vec3 now = (p->*get)();
                                now[axis] = v;
                                (p->*set)(now);
                            },
                            end, duration)
        .SetTarget(t);
}

}  // namespace

// ---- factories ----

Tween Tweens::Adopt(std::shared_ptr<TweenCore> core, float duration) {
    Engine& engine = Engine::Current();
    // Written so that a negative duration, and also a NaN, becomes zero.
    core->duration = duration > 0.0f ? duration : 0.0f;
    // Both clocks are stamped because the choice between scaled and unscaled time is read only at
    // the first pass, after the caller has had a chance to change it.
    core->createdGameTime = engine.time();
    core->createdRealTime = engine.realtimeSinceStartup();
    // The list takes its copy first; the next line moves `core` away and leaves it empty.
    CurrentRunner().added.push_back(core);
    return Tween(std::move(core));
}

// Asking for the runner is enough, as its constructor adds the system to the engine.
void Tweens::Install() { CurrentRunner(); }

Tween Tweens::Move(Transform& t, const glm::vec3& end, float duration, bool snapping) {
    Transform* p = &t;
    auto core = std::make_shared<ValueTween<glm::vec3>>([p] { return p->position(); },
                                                        [p](glm::vec3 v) { p->SetPosition(v); }, end);
    // Snapping belongs to ValueTween and not to the shared base, so it is set while the concrete
    // type is still at hand.
    core->SetSnapping(snapping);
    return Adopt(core, duration).SetTarget(t);
}

Tween Tweens::LocalMove(Transform& t, const glm::vec3& end, float duration, bool snapping) {
    Transform* p = &t;
    auto core = std::make_shared<ValueTween<glm::vec3>>([p] { return p->localPosition(); },
                                                        [p](glm::vec3 v) { p->SetLocalPosition(v); }, end);
    core->SetSnapping(snapping);
    return Adopt(core, duration).SetTarget(t);
}

Tween Tweens::MoveX(Transform& t, float end, float duration) { return Axis(t, 0, end, duration, &Transform::position, &Transform::SetPosition); }
Tween Tweens::MoveY(Transform& t, float end, float duration) { return Axis(t, 1, end, duration, &Transform::position, &Transform::SetPosition); }
Tween Tweens::MoveZ(Transform& t, float end, float duration) { return Axis(t, 2, end, duration, &Transform::position, &Transform::SetPosition); }

namespace {
// One flag selects the property for reading and writing alike, so the two lambdas must test it the
// same way. As in Axis, the other two components are read live and written back unchanged.
Tween LocalAxis(Transform& t, int axis, float end, float duration, bool scale) {
    Transform* p = &t;
    return Tweens::Adopt(std::make_shared<ValueTween<float>>(
                             [p, axis, scale] { return (scale ? p->localScale() : p->localPosition())[axis]; },
                             [p, axis, scale](float v) {
                                 glm::vec3 now = scale ? p->localScale() : p->localPosition();
                                 now[axis] = v;
                                 if (scale)
                                     p->SetLocalScale(now);
                                 else
                                     p->SetLocalPosition(now);
                             },
                             end),
                         duration)
        .SetTarget(t);
}
}  // namespace

Tween Tweens::LocalMoveX(Transform& t, float end, float duration) { return LocalAxis(t, 0, end, duration, false); }
Tween Tweens::LocalMoveY(Transform& t, float end, float duration) { return LocalAxis(t, 1, end, duration, false); }
Tween Tweens::LocalMoveZ(Transform& t, float end, float duration) { return LocalAxis(t, 2, end, duration, false); }
Tween Tweens::ScaleX(Transform& t, float end, float duration) { return LocalAxis(t, 0, end, duration, true); }
Tween Tweens::ScaleY(Transform& t, float end, float duration) { return LocalAxis(t, 1, end, duration, true); }
Tween Tweens::ScaleZ(Transform& t, float end, float duration) { return LocalAxis(t, 2, end, duration, true); }

// The false selects world rotation and LocalRotate passes true. What `end` means, a final
// orientation or angles to add, is settled by the mode when the tween starts.
Tween Tweens::Rotate(Transform& t, const glm::vec3& end, float duration, RotateMode mode) {
    return Adopt(std::make_shared<RotationTween>(t, false, mode, end), duration).SetTarget(t);
}
Tween Tweens::LocalRotate(Transform& t, const glm::vec3& end, float duration, RotateMode mode) {
    return Adopt(std::make_shared<RotationTween>(t, true, mode, end), duration).SetTarget(t);
}
// This constructor fixes the mode to Fast and normalizes `end`, so a quaternion tween goes the
// shortest way and cannot make more than half a turn per loop.
Tween Tweens::RotateQuaternion(Transform& t, const glm::quat& end, float duration) {
    return Adopt(std::make_shared<RotationTween>(t, false, end), duration).SetTarget(t);
}
Tween Tweens::LocalRotateQuaternion(Transform& t, const glm::quat& end, float duration) {
    return Adopt(std::make_shared<RotationTween>(t, true, end), duration).SetTarget(t);
}

Tween Tweens::Scale(Transform& t, const glm::vec3& end, float duration) {
    Transform* p = &t;
    return MakeValue<glm::vec3>([p] { return p->localScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); }, end,
                                duration)
        .SetTarget(t);
}
// The single number is copied to all three axes, so a scale that was uneven ends up uniform.
Tween Tweens::Scale(Transform& t, float end, float duration) { return Scale(t, glm::vec3(end), duration); }

// The waypoints are built now from this duration, but they are offsets: the scale they are added
// to is read when the tween starts.
Tween Tweens::PunchScale(Transform& t, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    auto core = std::make_shared<PathTween>([p] { return p->localScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); },
                                            PunchOffsets(duration, punch, vibrato, elasticity));
    // PathTween spaces its waypoints evenly over the eased value, so linear easing keeps the
    // swings at a steady rate; a curved ease would crowd some and stretch others.
    return Adopt(core, duration).SetEase(Ease::Linear).SetTarget(t);
}

// The random waypoints are drawn once, in this call. A looping shake therefore repeats the same
// pattern, while a second call makes a new one.
Tween Tweens::ShakeScale(Transform& t, float duration, const glm::vec3& strength, int vibrato, float randomness,
                         bool fadeOut) {
    Transform* p = &t;
    auto core = std::make_shared<PathTween>([p] { return p->localScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); },
                                            ShakeOffsets(duration, strength, vibrato, randomness, fadeOut));
    return Adopt(core, duration).SetEase(Ease::Linear).SetTarget(t);
}
Tween Tweens::ShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return ShakeScale(t, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}

// The camera itself is the target. Targets are compared by address, so a Kill on the camera's
// transform does not reach this tween.
Tween Tweens::FieldOfView(Camera& camera, float end, float duration) {
    Camera* c = &camera;
    return MakeValue<float>([c] { return c->fieldOfView(); }, [c](float v) { c->SetFieldOfView(v); }, end, duration)
        .SetTarget(camera);
}
Tween Tweens::OrthographicSize(Camera& camera, float end, float duration) {
    Camera* c = &camera;
    return MakeValue<float>([c] { return c->orthographicSize(); }, [c](float v) { c->SetOrthographicSize(v); }, end,
                            duration)
        .SetTarget(camera);
}

// Like the other ToValue overloads and ToAlpha, this sets no target, so nothing stops the tween
// when an object used by the functions goes away. The caller must keep such objects alive, set a
// target or kill the tween in time.
Tween Tweens::ToValue(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    return MakeValue<float>(std::move(getter), std::move(setter), end, duration);
}
// Each step is rounded from the start value and the full change, so rounding errors do not add up:
// from 0 to 10 at 0.26 the value is 2.6, written as 3.
Tween Tweens::ToValue(std::function<int()> getter, std::function<void(int)> setter, int end, float duration) {
    return MakeValue<int>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::ToValue(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, const glm::vec2& end,
                 float duration) {
    return MakeValue<glm::vec2>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::ToValue(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, const glm::vec3& end,
                 float duration) {
    return MakeValue<glm::vec3>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::ToValue(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, const glm::vec4& end,
                 float duration) {
    return MakeValue<glm::vec4>(std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::ToAlpha(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, float end,
                      float duration) {
    // Both lambdas below need the getter, and std::function copies what it holds. Sharing one
    // instance means that a getter with state of its own does not split into two that drift apart.
    auto get = std::make_shared<std::function<glm::vec4()>>(std::move(getter));
    auto set = std::make_shared<std::function<void(glm::vec4)>>(std::move(setter));
    return MakeValue<float>([get] { return (*get)().w; },
                            [get, set](float a) {
                                glm::vec4 c = (*get)();
                                c.w = a;
                                (*set)(c);
                            },
                            end, duration);
}

Tween Tweens::DelayedCall(float delay, std::function<void()> onComplete) {
    // The delay is simply the duration of a tween with nothing to apply, so it can be paused or
    // killed like the others, and a negative delay becomes zero in Adopt.
    return Adopt(std::make_shared<EmptyTween>(), delay).SetEase(Ease::Linear).OnComplete(std::move(onComplete));
}

// ---- kill and query ----

int Tweens::Kill(const void* target, bool complete) {
    // A null target matches nothing, and without an engine there is no runner to ask, so both give
    // zero before CurrentRunner is called.
    if (!target || !Engine::TryCurrent()) return 0;
    int n = 0;
    CurrentRunner().ForEachLive([&](const std::shared_ptr<TweenCore>& c) {
        if (c->target == target) {
            // With `complete` this can run a callback that itself kills tweens. If the first of
            // two matches kills the second that way, the second is skipped by the walk and the
            // count returned here is 1.
            c->Kill(complete);
            ++n;
        }
    });
    return n;
}

// Tweens made by completion callbacks during the walk are not in its copies, so they survive this
// call.
int Tweens::KillAll(bool complete) {
    if (!Engine::TryCurrent()) return 0;
    int n = 0;
    CurrentRunner().ForEachLive([&](const std::shared_ptr<TweenCore>& c) {
        c->Kill(complete);
        ++n;
    });
    return n;
}

bool Tweens::IsTweening(const void* target) {
    if (!target || !Engine::TryCurrent()) return false;
    bool found = false;
    CurrentRunner().ForEachLive([&](const std::shared_ptr<TweenCore>& c) {
        // A paused tween does not count, though Kill with the same target would still end it.
        if (c->target == target && !c->paused) found = true;
    });
    return found;
}

int Tweens::ActiveCount() {
    if (!Engine::TryCurrent()) return 0;
    int n = 0;
    // Tweens still waiting for their first pass are included, so the number rises as soon as a
    // factory returns.
    CurrentRunner().ForEachLive([&](const std::shared_ptr<TweenCore>&) { ++n; });
    return n;
}

int Tweens::PlayingCount() {
    if (!Engine::TryCurrent()) return 0;
    int n = 0;
    CurrentRunner().ForEachLive([&](const std::shared_ptr<TweenCore>& c) {
        if (!c->paused) ++n;
    });
    return n;
}

}  // namespace platform
