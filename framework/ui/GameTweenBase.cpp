// Tween helper components.
#include "framework/ui/GameTweenBase.h"

#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"

namespace TavoBasic::UI {

// Builds and drives one tween per component. SetTweener has the subclass's InitTweener make it,
// applies delay, easing and loops, then fires onStart; Play reuses an active tween or sets up
// another, while Stop and OnDisable kill it. When itsLocation is false, the subclass registers an
// onStart listener that puts the object at startValue, so firing onStart also resets the object.
void GameTweenBase::SetStartListener(std::function<void()> listener) {
    // SetTweener runs on each enable, so without this removal three enables would leave three
    // start listeners.
    if (m_StartListener) onStart.RemoveListener(m_StartListener);
    m_StartListener = onStart.AddListener(std::move(listener));
}

void GameTweenBase::SetTweener() {
    InitTweener();
    if (!anim) return;
    if (delay != 0) anim.SetDelay(delay);
    if (curveType == CurveType::TweenCurve) anim.SetEase(tweenCurve);
    else if (curveType == CurveType::AnimationCurve) anim.SetEase(animCurve);
    if (loop) {
        // This overwrites the setting itself: a configured 0 reads as -1 from here on.
        if (loopCount == 0) loopCount = -1;
        anim.SetLoops(loopCount, loopType);
    }
    // Fired after InitTweener, so the start listener registered there already takes part in this
    // first run.
    onStart.Invoke();
    // The callbacks hold a Ref instead of `this`, because the tween may call them after the
    // component is gone; Get then yields null.
    platform::Ref<GameTweenBase> self(this);
    // Listeners are counted at setup only: if onUpdate or onComplete is empty now, one added later
    // is not called until the tween is set up again.
    if (onUpdate.Count() > 0)
        anim.OnUpdate([self] {
            if (GameTweenBase* t = self.Get()) t->onUpdate.Invoke();
        });
    if (onComplete.Count() > 0)
        anim.OnComplete([self] {
            GameTweenBase* t = self.Get();
            if (!t) return;
            t->onComplete.Invoke();
            // Emptying the handle makes the next Play build a new tween instead of reusing the
            // finished one.
            t->anim = platform::Tween();
        });
}

void GameTweenBase::Play() {
    if (anim && !anim.IsActive()) anim = platform::Tween();
    // SetTweener fires onStart itself, so only the reuse path fires it here; listeners would
    // otherwise run twice.
    if (anim) onStart.Invoke();
    else SetTweener();
    if (anim) anim.PlayForward();
}

void GameTweenBase::Stop() {
    if (anim && anim.IsPlaying()) anim.Kill(false);
}

void GameTweenBase::OnEnable() {
    SetTweener();
    // onStart has already fired, so with itsLocation false the paused object waits at startValue.
    if (anim && !playOnAwake) anim.Pause();
}

void GameTweenBase::OnDisable() {
    if (anim) anim.Kill(false);
}

void DoMove::InitTweener() {
    platform::RectTransform* rt = platform::RectTransform::Of(gameObject());
    if (!rt) return;
    if (!itsLocation) {
        platform::Ref<platform::RectTransform> ref(rt);
        // Copied when the tween is built, so a later change to startValue counts from the next
        // rebuild.
        glm::vec3 start = startValue;
        SetStartListener([ref, start] {
            if (ref) ref->SetAnchoredPosition3D(start);
        });
    }
    anim = space == Space::World ? platform::Tweens::Move(transform(), endValue, time, false)
                                 : platform::Tweens::LocalMove(transform(), endValue, time, false);
}

void DoRotation::InitTweener() {
    if (!platform::RectTransform::Of(gameObject())) return;
    if (!itsLocation) {
        platform::Ref<platform::GameObject> ref(&gameObject());
        glm::vec3 start = startValue;
        SetStartListener([ref, start] {
            if (ref) ref->transform().SetEulerAngles(start);
        });
    }
    anim = space == Space::World
               ? platform::Tweens::Rotate(transform(), endValue, time, platform::RotateMode::Fast)
               : platform::Tweens::LocalRotate(transform(), endValue, time, platform::RotateMode::LocalAxisAdd);
}

void DoScale::InitTweener() {
    if (!platform::RectTransform::Of(gameObject())) return;
    if (!itsLocation) {
        platform::Ref<platform::GameObject> ref(&gameObject());
        glm::vec3 start = startValue;
        SetStartListener([ref, start] {
            if (ref) ref->transform().SetLocalScale(start);
        });
    }
    // `space` plays no part here; the scale is tweened the same way for World and Local.
    anim = platform::Tweens::Scale(transform(), endValue, time);
}

GameTweenBase* TweenExtensions::GetTween(platform::Transform* target) {
    return target ? target->gameObject().GetComponent<GameTweenBase>() : nullptr;
}

std::vector<GameTweenBase*> TweenExtensions::GetTweens(platform::Transform* target) {
    return target ? target->gameObject().GetComponents<GameTweenBase>() : std::vector<GameTweenBase*>{};
}

}  // namespace TavoBasic::UI
