// The tween runner (one per engine) and the value kinds behind the Tweens factory functions.
//
// Sections: runner; value kinds (plain values, rotations, waypoint paths); factories; kill and query.
#include "platform/tween/Tweens.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

namespace platform {

using detail::TweenCore;

namespace {

// ---- runner ----

struct Runner {
    std::vector<std::shared_ptr<TweenCore>> live;
    std::vector<std::shared_ptr<TweenCore>> added;  // made since the last pass

    void Pass(Engine& engine) {
        if (!added.empty()) {
            live.insert(live.end(), added.begin(), added.end());
            added.clear();
        }
        const size_t count = live.size();
        for (size_t i = 0; i < count; ++i) {
            TweenCore& c = *live[i];
            if (c.killed || c.complete) continue;
            if (c.TargetGone()) {
                c.Kill(false);
                continue;
            }
            double dt;
            if (c.firstAdvance) {
                // Time since the tween was made, so it counts from its making, wherever in the frame.
                dt = c.unscaled ? engine.realtimeSinceStartup() - c.createdRealTime : engine.time() - c.createdGameTime;
                dt = dt > 0.0 ? dt : 0.0;
                c.firstAdvance = false;
            } else {
                dt = c.unscaled ? engine.unscaledDeltaTime() : engine.deltaTime();
            }
            try {
                c.Advance(dt);
            } catch (const std::exception& e) {
                Log::Error(std::string("tween callback failed: ") + e.what());
            } catch (...) {
                Log::Error("tween callback failed");
            }
        }
        std::erase_if(live, [](const std::shared_ptr<TweenCore>& c) { return c->killed || c->complete; });
    }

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

std::shared_ptr<Runner> RunnerFor(Engine& engine) {
    static std::vector<std::pair<uint64_t, std::weak_ptr<Runner>>> registry;
    const uint64_t run = engine.runId();
    for (auto it = registry.begin(); it != registry.end();) {
        if (it->second.expired()) {
            it = registry.erase(it);
        } else if (it->first == run) {
            return it->second.lock();
        } else {
            ++it;
        }
    }
    auto runner = std::make_shared<Runner>();
    Engine* e = &engine;
    // The system owns the runner, so the tweens go with the engine.
    engine.AddSystem(SystemPhase::Animation, [runner, e] { runner->Pass(*e); }, kTweenSystemOrder);
    registry.emplace_back(run, runner);
    return runner;
}

Runner& CurrentRunner() {
    static uint64_t cachedRun = 0;
    static std::weak_ptr<Runner> cached;
    Engine& engine = Engine::Current();
    if (engine.runId() == cachedRun)
        if (auto r = cached.lock()) return *r;
    auto r = RunnerFor(engine);
    cachedRun = engine.runId();
    cached = r;
    return *r;
}

// ---- value kinds ----

template <class T>
T Offset(const T& start, const T& change, float amount) {
    return start + change * amount;
}
template <>
int Offset<int>(const int& start, const int& change, float amount) {
    return static_cast<int>(std::lround(static_cast<double>(start) + static_cast<double>(change) * amount));
}

template <class T>
class ValueTween final : public TweenCore {
public:
    ValueTween(std::function<T()> get, std::function<void(T)> set, T end)
        : m_Get(std::move(get)), m_Set(std::move(set)), m_End(end) {}

    void Startup() override {
        m_Start = m_Get();
        if (relative) m_End = m_Start + m_End;
        m_Change = m_End - m_Start;
    }
    void Apply(float eased, int loopIndex) override {
        T v = Offset(m_Start, m_Change, eased + static_cast<float>(loopIndex));
        if (m_Snap) v = Snap(v);
        m_Set(v);
    }
    bool MakeFrom(bool rel) override {
        const T current = m_Get();
        const T from = rel ? current + m_End : m_End;
        m_End = current;
        m_Set(from);
        return true;
    }
    void SetSnapping(bool snap) { m_Snap = snap; }

private:
    static T Snap(const T& v) {
        if constexpr (std::is_same_v<T, int>)
            return v;
        else if constexpr (std::is_same_v<T, float>)
            return std::round(v);
        else
            return glm::round(v);
    }

    std::function<T()> m_Get;
    std::function<void(T)> m_Set;
    T m_Start{}, m_End{}, m_Change{};
    bool m_Snap = false;
};

// A quaternion raised to a real power: the same axis, the angle scaled.
glm::quat QuatPow(const glm::quat& q, float power) {
    const float angle = glm::angle(q);
    if (std::abs(angle) < 1e-6f) return glm::quat(1, 0, 0, 0);
    return glm::angleAxis(angle * power, glm::axis(q));
}

class RotationTween final : public TweenCore {
public:
    RotationTween(Transform& t, bool local, RotateMode mode, const glm::vec3& euler)
        : m_T(&t), m_Local(local), m_Mode(mode), m_Euler(euler) {}
    RotationTween(Transform& t, bool local, const glm::quat& end)
        : m_T(&t), m_Local(local), m_Mode(RotateMode::Fast), m_ByQuat(true), m_EndQ(glm::normalize(end)) {}

    void Startup() override {
        m_Start = Get();
        switch (m_Mode) {
            case RotateMode::Fast:
                if (m_ByQuat)
                    m_End = relative ? m_Start * m_EndQ : m_EndQ;
                else
                    m_End = EulerToQuat(relative ? QuatToEuler(m_Start) + m_Euler : m_Euler);
                if (glm::dot(m_Start, m_End) < 0.0f) m_End = -m_End;  // the shortest way
                break;
            case RotateMode::FastBeyond360:
                m_StartEuler = QuatToEuler(m_Start);
                m_EndEuler = relative ? m_StartEuler + m_Euler : m_Euler;
                break;
            case RotateMode::WorldAxisAdd:
            case RotateMode::LocalAxisAdd:
                break;
        }
    }

    void Apply(float e, int loopIndex) override {
        const float k = e + static_cast<float>(loopIndex);
        switch (m_Mode) {
            case RotateMode::Fast: {
                glm::quat q = glm::slerp(m_Start, m_End, e);
                if (loopIndex > 0) q = QuatPow(m_End * glm::inverse(m_Start), static_cast<float>(loopIndex)) * q;
                Set(q);
                break;
            }
            case RotateMode::FastBeyond360:
                Set(EulerToQuat(m_StartEuler + (m_EndEuler - m_StartEuler) * k));
                break;
            case RotateMode::LocalAxisAdd:
                Set(m_Start * EulerToQuat(m_Euler * (m_FromAdd ? 1.0f - k : k)));
                break;
            case RotateMode::WorldAxisAdd:
                Set(EulerToQuat(m_Euler * (m_FromAdd ? 1.0f - k : k)) * m_Start);
                break;
        }
    }

    bool MakeFrom(bool rel) override {
        const glm::quat current = Get();
        switch (m_Mode) {
            case RotateMode::Fast: {
                glm::quat from;
                if (m_ByQuat)
                    from = rel ? current * m_EndQ : m_EndQ;
                else
                    from = EulerToQuat(rel ? QuatToEuler(current) + m_Euler : m_Euler);
                m_ByQuat = true;
                m_EndQ = current;
                Set(from);
                return true;
            }
            case RotateMode::FastBeyond360: {
                const glm::vec3 now = QuatToEuler(current);
                const glm::vec3 from = rel ? now + m_Euler : m_Euler;
                m_Euler = now;
                Set(EulerToQuat(from));
                return true;
            }
            case RotateMode::WorldAxisAdd:
            case RotateMode::LocalAxisAdd:
                // Starts turned by the angles and turns back to where it was.
                m_FromAdd = true;
                Set(m_Mode == RotateMode::LocalAxisAdd ? current * EulerToQuat(m_Euler)
                                                        : EulerToQuat(m_Euler) * current);
                return true;
        }
        return false;
    }

private:
    glm::quat Get() const { return m_Local ? m_T->localRotation() : m_T->rotation(); }
    void Set(const glm::quat& q) {
        if (m_Local)
            m_T->SetLocalRotation(q);
        else
            m_T->SetRotation(q);
    }

    Transform* m_T;
    bool m_Local;
    RotateMode m_Mode;
    glm::vec3 m_Euler{0.0f};
    bool m_ByQuat = false;
    bool m_FromAdd = false;
    glm::quat m_EndQ{1, 0, 0, 0};
    glm::quat m_Start{1, 0, 0, 0}, m_End{1, 0, 0, 0};
    glm::vec3 m_StartEuler{0.0f}, m_EndEuler{0.0f};
};

// Offsets from the start value through waypoints, straight between them, ending at offset zero.
class PathTween final : public TweenCore {
public:
    PathTween(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, std::vector<glm::vec3> offsets)
        : m_Get(std::move(get)), m_Set(std::move(set)), m_Offsets(std::move(offsets)) {}

    void Startup() override { m_Start = m_Get(); }
    void Apply(float e, int /*loopIndex*/) override {
        const float t = std::clamp(e, 0.0f, 1.0f);
        const size_t n = m_Offsets.size();
        if (n == 0) return m_Set(m_Start);
        const float f = t * static_cast<float>(n);
        const size_t i = std::min(n - 1, static_cast<size_t>(f));
        const glm::vec3 from = i == 0 ? glm::vec3(0.0f) : m_Offsets[i - 1];
        m_Set(m_Start + glm::mix(from, m_Offsets[i], f - static_cast<float>(i)));
    }
    bool MakeFrom(bool /*relative*/) override {
        // The same swings in reverse order: still from rest to rest.
        if (m_Offsets.size() > 1) {
            std::vector<glm::vec3> reversed(m_Offsets.rbegin() + 1, m_Offsets.rend());
            reversed.push_back(glm::vec3(0.0f));
            m_Offsets = std::move(reversed);
        }
        return true;
    }

private:
    std::function<glm::vec3()> m_Get;
    std::function<void(glm::vec3)> m_Set;
    std::vector<glm::vec3> m_Offsets;
    glm::vec3 m_Start{0.0f};
};

class EmptyTween final : public TweenCore {
public:
    void Startup() override {}
    void Apply(float, int) override {}
    bool MakeFrom(bool) override { return false; }
};

int Swings(float duration, int vibrato) {
    return std::max(2, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
}

// A unit vector at most `degrees` away from `around`.
glm::vec3 Wobble(const glm::vec3& around, float degrees) {
    glm::vec3 any(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
    glm::vec3 axis = glm::cross(around, any);
    if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(around, glm::vec3(0.3f, 1.0f, 0.1f));
    if (glm::dot(axis, axis) < 1e-8f) axis = glm::vec3(1, 0, 0);
    const float angle = glm::radians(Random::Range(-degrees, degrees));
    return glm::normalize(glm::angleAxis(angle, glm::normalize(axis)) * around);
}

std::vector<glm::vec3> ShakeOffsets(float duration, const glm::vec3& strength, int vibrato, float randomness,
                                    bool fadeOut) {
    const int n = Swings(duration, vibrato);
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    std::vector<glm::vec3> out;
    out.reserve(n);
    glm::vec3 dir = glm::normalize(glm::vec3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f),
                                             Random::Range(-1.0f, 1.0f)) +
                                   glm::vec3(1e-3f));
    for (int i = 0; i < n - 1; ++i) {
        const float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
        out.push_back(dir * strength * fade);
        dir = Wobble(-dir, randomness);
    }
    out.push_back(glm::vec3(0.0f));
    return out;
}

std::vector<glm::vec3> PunchOffsets(float duration, const glm::vec3& punch, int vibrato, float elasticity) {
    const int n = Swings(duration, vibrato);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    std::vector<glm::vec3> out;
    out.reserve(n);
    for (int i = 0; i < n - 1; ++i) {
        const float decay = 1.0f - static_cast<float>(i) / static_cast<float>(n - 1);
        out.push_back((i & 1) ? -punch * decay * elasticity : punch * decay);
    }
    out.push_back(glm::vec3(0.0f));
    return out;
}

template <class T>
Tween MakeValue(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    return Tweens::Adopt(std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end), duration);
}

// A transform tween that writes one axis of a vector property and reads the others live.
Tween Axis(Transform& t, int axis, float end, float duration, glm::vec3 (Transform::*get)() const,
           void (Transform::*set)(const glm::vec3&)) {
    Transform* p = &t;
    return MakeValue<float>([p, axis, get] { return (p->*get)()[axis]; },
                            [p, axis, get, set](float v) {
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
    core->duration = duration > 0.0f ? duration : 0.0f;
    core->createdGameTime = engine.time();
    core->createdRealTime = engine.realtimeSinceStartup();
    CurrentRunner().added.push_back(core);
    return Tween(std::move(core));
}

void Tweens::Install() { CurrentRunner(); }

Tween Tweens::Move(Transform& t, const glm::vec3& end, float duration, bool snapping) {
    Transform* p = &t;
    auto core = std::make_shared<ValueTween<glm::vec3>>([p] { return p->position(); },
                                                        [p](glm::vec3 v) { p->SetPosition(v); }, end);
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

Tween Tweens::Rotate(Transform& t, const glm::vec3& end, float duration, RotateMode mode) {
    return Adopt(std::make_shared<RotationTween>(t, false, mode, end), duration).SetTarget(t);
}
Tween Tweens::LocalRotate(Transform& t, const glm::vec3& end, float duration, RotateMode mode) {
    return Adopt(std::make_shared<RotationTween>(t, true, mode, end), duration).SetTarget(t);
}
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
Tween Tweens::Scale(Transform& t, float end, float duration) { return Scale(t, glm::vec3(end), duration); }

Tween Tweens::PunchScale(Transform& t, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    auto core = std::make_shared<PathTween>([p] { return p->localScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); },
                                            PunchOffsets(duration, punch, vibrato, elasticity));
    return Adopt(core, duration).SetEase(Ease::Linear).SetTarget(t);
}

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

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    return MakeValue<float>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(std::function<int()> getter, std::function<void(int)> setter, int end, float duration) {
    return MakeValue<int>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, const glm::vec2& end,
                 float duration) {
    return MakeValue<glm::vec2>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, const glm::vec3& end,
                 float duration) {
    return MakeValue<glm::vec3>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, const glm::vec4& end,
                 float duration) {
    return MakeValue<glm::vec4>(std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::ToAlpha(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, float end,
                      float duration) {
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
    return Adopt(std::make_shared<EmptyTween>(), delay).SetEase(Ease::Linear).OnComplete(std::move(onComplete));
}

// ---- kill and query ----

int Tweens::Kill(const void* target, bool complete) {
    if (!target || !Engine::TryCurrent()) return 0;
    int n = 0;
    CurrentRunner().ForEachLive([&](const std::shared_ptr<TweenCore>& c) {
        if (c->target == target) {
            c->Kill(complete);
            ++n;
        }
    });
    return n;
}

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
        if (c->target == target && !c->paused) found = true;
    });
    return found;
}

int Tweens::ActiveCount() {
    if (!Engine::TryCurrent()) return 0;
    int n = 0;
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
