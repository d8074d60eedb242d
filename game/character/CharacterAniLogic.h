// Turns requests for numbered actions into the body animator's integer parameters, queueing them
// while the animator is in a transition.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/character/ECharacterAnimId.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Animator;
class AnimationClip;
}

class CharacterAniLogic : public platform::Component {
public:
    static constexpr const char* STR_ACTION = "Action";
    static constexpr const char* STR_SPEED = "Speed";
    static constexpr const char* STR_DEATH = "death";

    platform::Ref<platform::Animator> m_animator;
    bool isPause = false;
    std::deque<int32_t> m_animQueue;
    // The base layer's clips, read by the first tick that finds some and kept from then on.
    std::optional<std::vector<std::shared_ptr<platform::AnimationClip>>> mClips;
    bool IsPlayRunAction = false;
    ECharacterAnimId lastType = ECharacterAnimId::Idle;

    void Init(platform::Animator* animator);
    void TickAnimation();
    void PlayRemainAction();
    void PlayAnimation(int32_t actionID);
    void PlayAnimation(ECharacterAnimId state);
    void PlayIdle();
    void PlayRun();
    void ClearAnimQueue();
    void ForceToActionIdle();
    void PauseAnim();
    void CancelPauseAnim();
    void PlayAniImmediately(const std::string& name);
    void PlayDieImmediately();
    void CloseLeftEye();
    void CloseRightEye();
    void EyeDefault();

    void Start() override;
    // The tick runs after the animation update, so it sees the transitions this frame started.
    void LateUpdate() override;

private:
    // The animator when it can play now; null otherwise.
    platform::Animator* Ready() const;
};
