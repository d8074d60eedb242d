// A tween: a value driven from a start to an end over time by the tween runner, and the handle
// through which callers configure, pause, kill or complete it.
//
//     platform::Tween t = platform::Tweens::LocalMove(tool->transform(), rest, 0.5f)
//                             .SetEase(platform::Ease::OutBack)
//                             .OnComplete([] { /* arrived */ });
//     ...
//     t.Kill();  // stop where it is, without completing
//
// Timing: a tween counts game time (or real time with SetUpdate(true)) from the moment it was made;
// it is advanced once per frame after the components' Update and the resumed waits, before the
// animator (see Tweens.h). Its start value is read when its delay has passed (the first advance for
// no delay); OnStart fires then. A finished tween is removed from the runner; handles to it stay
// valid and report IsActive() false.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/core/Ref.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"

namespace platform {

class Transform;
class GameObject;

enum class LoopType { Restart, Yoyo, Incremental };

// How rotation tweens reach their end: Fast takes the shortest way; FastBeyond360 turns through
// the Euler difference as given (more than a full turn if asked); WorldAxisAdd and LocalAxisAdd add
// the given Euler angles about the world or the object's own axes.
enum class RotateMode { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };

namespace detail {

// The shared state of one tween. Value kinds derive from it (TweenKinds.h).
class TweenCore {
public:
    virtual ~TweenCore() = default;

    // Reads the start value (and makes a relative end absolute). Called once, when the delay ends.
    virtual void Startup() = 0;
    // Writes the value for eased progress `eased` in loop `loopIndex` (Incremental loops add up).
    virtual void Apply(float eased, int loopIndex) = 0;
    // Turns the tween into a from-tween: the value jumps to the end (or current + end) now and the
    // tween returns to where it was. Returns false when the kind cannot do that.
    virtual bool MakeFrom(bool relative) = 0;

    // Advances by `dt` seconds (already chosen by the runner as game or real time).
    void Advance(double dt);
    // Ends the tween: with `complete`, jumps to the final value and fires OnComplete first.
    void Kill(bool complete);
    float Eased(float linear) const;
    bool TargetGone() const;

    // Settings.
    float duration = 0.0f;
    float delay = 0.0f;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    float overshoot = kDefaultOvershoot;
    float period = kDefaultElasticPeriod;
    std::function<float(float)> customEase;  // maps 0..1 time to eased progress
    bool unscaled = false;
    bool relative = false;
    bool isFrom = false;

    // Target: identity for Tweens::Kill(target) and, when set, the life of the object it belongs to.
    const void* target = nullptr;
    std::shared_ptr<LifeToken> life;
    bool hasLife = false;

    // State.
    bool paused = false;
    bool delayDone = false;
    bool started = false;
    bool complete = false;
    bool killed = false;
    bool firstAdvance = true;
    double createdGameTime = 0.0;
    double createdRealTime = 0.0;
    double delayElapsed = 0.0;
    double elapsed = 0.0;  // since the delay ended
    int completedLoops = 0;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

private:
    void Finish();
    void ApplyAt(double time);
};

}  // namespace detail

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : m_Core(std::move(core)) {}

    // Whether this handle refers to a tween at all (live or finished).
    explicit operator bool() const { return static_cast<bool>(m_Core); }
    bool operator==(const Tween& other) const { return m_Core == other.m_Core; }

    // Not yet finished or killed.
    bool IsActive() const;
    // Active and not paused (also while waiting out its delay).
    bool IsPlaying() const;
    // Reached its end (Complete or the last loop).
    bool IsComplete() const;
    float Duration() const;  // one loop, seconds
    float Delay() const;
    int Loops() const;
    int CompletedLoops() const;
    // Seconds into the current loop (0 while delaying).
    float Elapsed() const;

    // Configuration; call before the first frame (settings that shape the start are read then).
    Tween& SetEase(Ease ease);
    Tween& SetEase(Ease ease, float overshootOrAmplitude, float period = kDefaultElasticPeriod);
    // A custom curve: progress is the curve at (time fraction x the curve's last key time).
    Tween& SetEase(const AnimationCurve& curve);
    Tween& SetEase(std::function<float(float)> easing);
    Tween& SetDelay(float seconds);
    // `loops` cycles in all (-1 endless; 0 counts as 1).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is an offset from the start value read when the tween starts.
    Tween& SetRelative(bool relative = true);
    // Plays from `end` (or current + end when relative) back to the current value; the value jumps
    // there at once.
    Tween& From(bool relative = false);
    // Real time instead of game time (runs while the game is paused or slowed).
    Tween& SetUpdate(bool unscaledTime);
    // Ties the tween to a target: Tweens::Kill(target) finds it, and it dies (without completing)
    // when the target's object is destroyed.
    Tween& SetTarget(Transform& target);
    Tween& SetTarget(GameObject& target);
    template <class T>
    Tween& SetTarget(T& target) {
        if constexpr (requires { target.Life(); })
            return SetTargetRaw(&target, target.Life());
        else
            return SetTargetRaw(&target, nullptr);
    }
    // Dies with `object` without changing the target used for Kill(target).
    Tween& SetLink(GameObject& object);

    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnStepComplete(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);

    // Control. Kill(false) stops where it is; Kill(true) and Complete() jump to the end and fire
    // OnComplete. An endless tween completes at the end of its current loop. A killed or finished
    // tween stays dead: Play and Pause on it do nothing (make a new tween instead).
    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();
    void PlayForward();
    void TogglePause();

    detail::TweenCore* core() const { return m_Core.get(); }

private:
    Tween& SetTargetRaw(const void* target, std::shared_ptr<LifeToken> life);
    std::shared_ptr<detail::TweenCore> m_Core;
};

}  // namespace platform
