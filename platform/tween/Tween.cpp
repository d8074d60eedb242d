// The tween state machine (delay, start, loops, completion) and the handle's operations.
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

namespace platform {

namespace detail {

namespace {
// Game time is a sum of frame lengths and durations are floats (0.1f is not 0.1); a 1 s tween at
// 100 fps must still end on the 100th frame, so boundaries allow ten microseconds, far below a frame.
constexpr double kTimeSlack = 1e-5;

// A callback's exception ends that callback only: the tween goes on to its next step and its end,
// as every engine callback does.
void Call(const std::function<void()>& fn, const char* what) {
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in a tween's ") + what + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("unknown exception in a tween's ") + what);
    }
}
}  // namespace

// A custom easing replaces the named kind entirely; overshoot and period then have no effect.
float TweenCore::Eased(float linear) const {
    return customEase ? customEase(linear) : EaseValue(ease, linear, overshoot, period);
}

// hasLife separates a tween that was never tied to an object, which is never gone, from one whose
// object has died.
bool TweenCore::TargetGone() const { return hasLife && !(life && life->alive); }

// Runs one frame: waits out the delay, starts the tween once, then applies the value for the total
// time since the delay. A paused tween returns at once, so its delay stands still too.
void TweenCore::Advance(double dt) {
    if (killed || complete || paused) return;
    if (!delayDone) {
        delayElapsed += dt;
        if (delayElapsed + kTimeSlack < delay) return;
        // The part of the frame beyond the delay counts towards the tween: with a delay of 0.5 and
        // 0.53 elapsed, it begins 0.03 in. Because of the slack this can be a hair below zero.
        dt = delayElapsed - delay;
        delayDone = true;
    }
    if (!started) {
        // Set before OnStart runs, so a Kill(true) from that callback does not call Startup a
        // second time.
        started = true;
        Startup();
        Call(onStart, "OnStart");
        // OnStart may have ended the tween; nothing more may be written then.
        if (killed || complete) return;
    }
    elapsed += dt;
    ApplyAt(elapsed);
}

// Derives loop and position from the total time instead of stepping, so one long frame may cross
// several loops: the value is written once, for the latest loop, while OnStepComplete fires once
// for each loop passed.
void TweenCore::ApplyAt(double time) {
    // Odd Yoyo loops run the same eased curve backwards. Only Incremental passes the loop number
    // on to Apply.
    auto applyLoop = [this](float position, int loopIndex) {
        if (loopType == LoopType::Yoyo && (loopIndex & 1))
            Apply(Eased(1.0f - position), 0);
        else
            Apply(Eased(position), loopType == LoopType::Incremental ? loopIndex : 0);
    };
    int loopIndex = 0;
    float position = 1.0f;
    if (duration > 0.0f) {
        const double cycles = (time + kTimeSlack) / duration;
        loopIndex = static_cast<int>(std::floor(cycles));
        // The slack can round the loop number up just before the boundary: time 0.999995 with
        // duration 1 is already loop 1, and its position of -0.000005 is clamped to 0.
        position = static_cast<float>(std::clamp(time / duration - loopIndex, 0.0, 1.0));
    } else {
        loopIndex = loops < 0 ? 0 : loops;  // no length: every loop is done at once
    }

    if (loops >= 0 && loopIndex >= loops) {
        const int newly = loops - completedLoops;
        completedLoops = loops;
        // Ends on the last loop, not the one after it. A Yoyo with 2 loops has last index 1, which
        // is odd, so it finishes back at the start value.
        applyLoop(1.0f, loops - 1);
        Call(onUpdate, "OnUpdate");
        // Checked before each call because OnUpdate or an earlier step callback may have killed
        // the tween; Finish is skipped then as well.
        for (int i = 0; i < newly && onStepComplete && !killed; ++i) Call(onStepComplete, "OnStepComplete");
        if (!killed) Finish();
        return;
    }
    if (duration <= 0.0f) {  // endless and of no length: hold the end of a loop
        applyLoop(1.0f, 0);
        Call(onUpdate, "OnUpdate");
        return;
    }
    const int newly = loopIndex - completedLoops;
    completedLoops = loopIndex;
    applyLoop(position, loopIndex);
    Call(onUpdate, "OnUpdate");
    for (int i = 0; i < newly && onStepComplete && !killed; ++i) Call(onStepComplete, "OnStepComplete");
}

// complete is set first, so a Kill from inside these callbacks returns at once and OnKill fires
// only once.
void TweenCore::Finish() {
    complete = true;
    Call(onComplete, "OnComplete");
    Call(onKill, "OnKill");
}

void TweenCore::Kill(bool completeIt) {
    if (killed || complete) return;
    // A destroyed target must not be written to; its tween just ends.
    if (TargetGone()) completeIt = false;
    if (completeIt) {
        // Apply needs the start value, so a tween completed during its delay reads it now. OnStart
        // does not fire on this path.
        if (!started) {
            delayDone = started = true;
            Startup();
        }
        // An endless tween ends with its current loop, whose index equals the number of completed
        // loops.
        const int last = loops < 0 ? completedLoops : std::max(0, loops - 1);
        if (loopType == LoopType::Yoyo && (last & 1))
            Apply(Eased(0.0f), 0);
        else
            Apply(Eased(1.0f), loopType == LoopType::Incremental ? last : 0);
        completedLoops = loops < 0 ? completedLoops + 1 : loops;
        // Both flags are set before the callbacks, so ending the tween again from one of them has
        // no effect.
        complete = true;
        killed = true;
        Call(onComplete, "OnComplete");
        Call(onKill, "OnKill");
        return;
    }
    killed = true;
    Call(onKill, "OnKill");
}

}  // namespace detail

bool Tween::IsActive() const { return m_Core && !m_Core->killed && !m_Core->complete; }
bool Tween::IsPlaying() const { return IsActive() && !m_Core->paused; }
bool Tween::IsComplete() const { return m_Core && m_Core->complete; }
float Tween::Duration() const { return m_Core ? m_Core->duration : 0.0f; }
float Tween::Delay() const { return m_Core ? m_Core->delay : 0.0f; }
int Tween::Loops() const { return m_Core ? m_Core->loops : 0; }
int Tween::CompletedLoops() const { return m_Core ? m_Core->completedLoops : 0; }

float Tween::Elapsed() const {
    if (!m_Core || m_Core->duration <= 0.0f) return 0.0f;
    if (m_Core->complete) return m_Core->duration;
    // With duration 2, 5 seconds elapsed and 2 loops completed, this gives 1.
    return static_cast<float>(m_Core->elapsed - m_Core->completedLoops * static_cast<double>(m_Core->duration));
}

Tween& Tween::SetEase(Ease ease) {
    if (m_Core) {
        m_Core->ease = ease;
        // Eased prefers the custom function, so it must be cleared for the named kind to take
        // effect.
        m_Core->customEase = nullptr;
    }
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    if (m_Core) {
        SetEase(ease);
        m_Core->overshoot = overshootOrAmplitude;
        m_Core->period = period;
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (!m_Core) return *this;
    // An empty curve evaluates to 0 everywhere and would hold the value at its start.
    if (curve.empty()) return SetEase(Ease::Linear);
    // Captures a copy, so later edits to the caller's curve do not reach the tween. With a last
    // key at time 2, t = 0.5 reads the curve at 1.
    m_Core->customEase = [curve](float t) {
        const float span = curve.endTime();
        return curve.Evaluate(span > 0.0f ? t * span : t);
    };
    return *this;
}

// An empty function brings the named easing back.
Tween& Tween::SetEase(std::function<float(float)> easing) {
    if (m_Core) m_Core->customEase = std::move(easing);
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (m_Core && !m_Core->started) m_Core->delay = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (m_Core) {
        m_Core->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        m_Core->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // Ignored after From, which has already settled whether the end is relative.
    if (m_Core && !m_Core->started && !m_Core->isFrom) m_Core->relative = relative;
    return *this;
}

Tween& Tween::From(bool relative) {
    if (m_Core && !m_Core->started && !m_Core->isFrom && !m_Core->killed) {
        // An earlier SetRelative counts here as well. The flag is cleared once MakeFrom has used
        // it; if MakeFrom refuses, the tween's flags stay as they were.
        if (m_Core->MakeFrom(relative || m_Core->relative)) {
            m_Core->isFrom = true;
            m_Core->relative = false;
        }
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    if (m_Core) m_Core->unscaled = unscaledTime;
    return *this;
}

Tween& Tween::SetTarget(Transform& target) { return SetTargetRaw(&target, target.gameObject().Life()); }
Tween& Tween::SetTarget(GameObject& target) { return SetTargetRaw(&target, target.Life()); }

Tween& Tween::SetTargetRaw(const void* target, std::shared_ptr<LifeToken> life) {
    if (!m_Core) return *this;
    m_Core->target = target;
    // A target without a life token leaves an earlier link in place.
    if (life) {
        m_Core->life = std::move(life);
        m_Core->hasLife = true;
    }
    return *this;
}

Tween& Tween::SetLink(GameObject& object) {
    if (m_Core) {
        // A tween watches a single life, so this replaces the one taken from its target.
        m_Core->life = object.Life();
        m_Core->hasLife = true;
    }
    return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
    if (m_Core) m_Core->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (m_Core) m_Core->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
    if (m_Core) m_Core->onStepComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (m_Core) m_Core->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
    if (m_Core) m_Core->onKill = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!m_Core) return;
    // Keeps the core alive through its own callbacks even if they drop the last other handle.
    auto keep = m_Core;
    keep->Kill(complete);
}

void Tween::Complete() { Kill(true); }
// Sets only the flag that Advance checks; a paused tween can still be killed or completed.
void Tween::Pause() {
    if (m_Core) m_Core->paused = true;
}
void Tween::Play() {
    if (m_Core) m_Core->paused = false;
}
void Tween::PlayForward() { Play(); }
void Tween::TogglePause() {
    if (m_Core) m_Core->paused = !m_Core->paused;
}

}  // namespace platform
