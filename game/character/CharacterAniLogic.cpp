// The action queue of the body animator: one-shot "Action" requests, "Speed", and the states that
// are started directly.
#include "game/character/CharacterAniLogic.h"

#include "platform/anim/Animator.h"

namespace {
// The one id that is applied even while the base layer is in a transition.
constexpr int32_t kUnqueuedAction = 20;
// Where PlayAniImmediately enters a state: close to its end, so the final pose shows without the
// whole motion.
constexpr float kEndOfClip = 0.95f;
}  // namespace

platform::Animator* CharacterAniLogic::Ready() const {
    platform::Animator* animator = m_animator.Get();
    return animator && animator->isInitialized() ? animator : nullptr;
}

// Keeps an animator already given through Init or set in the scene.
void CharacterAniLogic::Start() {
    if (!m_animator) m_animator = platform::Ref<platform::Animator>(GetComponent<platform::Animator>());
}

void CharacterAniLogic::LateUpdate() { TickAnimation(); }

void CharacterAniLogic::Init(platform::Animator* animator) { m_animator = platform::Ref<platform::Animator>(animator); }

// Works only outside base layer transitions. It clears the last Action, then hands out at most one
// queued id. With Action 2 and a queue of 3, 4, the first tick leaves 3 set and the next free tick
// 4.
void CharacterAniLogic::TickAnimation() {
    platform::Animator* animator = Ready();
    if (!animator || animator->IsInTransition(0)) return;
    if (!mClips) {
        std::vector<std::shared_ptr<platform::AnimationClip>> clips;
        for (const platform::AnimatorClipInfo& info : animator->GetCurrentAnimatorClipInfo(0))
            if (info.clip) clips.push_back(info.clip);
        // Nothing read yet (a state without a clip): try again on a later tick.
        if (clips.empty()) return;
        mClips = std::move(clips);
    }
    if (mClips->empty()) return;
    // Must come before PlayRemainAction, or it would wipe the id just taken from the queue. The
    // reset to -1 makes each request one-shot; 0 is a real id, Idle, so it is cleared too.
    if (animator->GetInteger(STR_ACTION) >= 0) animator->SetInteger(STR_ACTION, -1);
    PlayRemainAction();
    // A request flag for outside callers, used up by the first tick that gets here.
    if (IsPlayRunAction) {
        IsPlayRunAction = false;
        PlayRun();
    }
}

void CharacterAniLogic::PlayRemainAction() {
    if (m_animQueue.empty()) return;
    const int32_t id = m_animQueue.front();
    // Removed before it is played, because PlayAnimation may put the id back at the end of the
    // queue.
    m_animQueue.pop_front();
    PlayAnimation(id);
}

// Checks the animator itself rather than using Ready, so that a request made before initialisation
// is queued and not lost. During a transition id 5 waits while 20 is set at once; before
// initialisation 20 waits too. With no animator the request is dropped.
void CharacterAniLogic::PlayAnimation(int32_t actionID) {
    platform::Animator* animator = m_animator.Get();
    if (!animator) return;
    if (!animator->isInitialized() || (animator->IsInTransition(0) && actionID != kUnqueuedAction)) {
        m_animQueue.push_back(actionID);
        return;
    }
    animator->SetInteger(STR_ACTION, actionID);
}

void CharacterAniLogic::PlayAnimation(ECharacterAnimId state) {
    // Records the request, even if it is only queued or dropped. The overload taking a number
    // leaves lastType alone.
    lastType = state;
    PlayAnimation(static_cast<int32_t>(state));
}

// During a transition the Idle action is queued, but Speed drops to 0 immediately.
void CharacterAniLogic::PlayIdle() {
    platform::Animator* animator = Ready();
    if (!animator) return;
    PlayAnimation(static_cast<int32_t>(ECharacterAnimId::Idle));
    animator->SetInteger(STR_SPEED, 0);
}

void CharacterAniLogic::PlayRun() {
    if (platform::Animator* animator = Ready()) animator->SetInteger(STR_SPEED, 1);
}

// Drops waiting ids only; an Action already set on the animator stays.
void CharacterAniLogic::ClearAnimQueue() { m_animQueue.clear(); }

void CharacterAniLogic::ForceToActionIdle() { PlayAnimation(static_cast<int32_t>(ECharacterAnimId::Idle)); }

// Pauses don't nest: after two calls a single CancelPauseAnim resumes.
void CharacterAniLogic::PauseAnim() {
    if (isPause) return;
    isPause = true;
    if (platform::Animator* animator = m_animator.Get()) animator->speed = 0.0f;
}

void CharacterAniLogic::CancelPauseAnim() {
    if (!isPause) return;
    isPause = false;
    // Playback resumes at 1, whatever speed was set before the pause.
    if (platform::Animator* animator = m_animator.Get()) animator->speed = 1.0f;
}

// Starts the state directly, bypassing the queue and the Action parameter, so ids already waiting
// are still played by later ticks.
void CharacterAniLogic::PlayAniImmediately(const std::string& name) {
    if (platform::Animator* animator = m_animator.Get()) animator->Play(name, 0, kEndOfClip);
}

void CharacterAniLogic::PlayDieImmediately() { PlayAniImmediately(STR_DEATH); }

void CharacterAniLogic::CloseLeftEye() {
    if (platform::Animator* animator = m_animator.Get()) animator->Play("CloseLeftEye");
}

void CharacterAniLogic::CloseRightEye() {
    if (platform::Animator* animator = m_animator.Get()) animator->Play("CloseRightEye");
}

void CharacterAniLogic::EyeDefault() {
    if (platform::Animator* animator = m_animator.Get()) animator->Play("EyeDefault");
}
