// An IK goal eased toward its target once per IK pass.
#include "game/character/IKData.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

// Blends one hand or foot between its animated pose and a target. SetIsFollow chooses the
// direction of the fade, and SetIK, run once per pass, refreshes the target, eases the weight,
// then eases the goal and writes both to the animator. The 999 values mark a goal not yet sampled
// and are compared exactly, so the current goal must start as a copy of them.
IKData::IKData(platform::AvatarIKGoal goal)
    : avatarType(goal),
      curFollowposDefine(999.0f, 999.0f, 999.0f),
      curFollowrotDefine(platform::EulerToQuat(glm::vec3(999.0f, 999.0f, 999.0f))) {
    curFollowpos = curFollowposDefine;
    curFollowrot = curFollowrotDefine;
}

void IKData::SetIsFollow(bool follow) {
    if (follow == isFollow) return;
    isFollow = follow;
    if (follow) {
        targetWeight = 1.0f;
        curWeight = 0.0f;
        curFollowpos = curFollowposDefine;
        curFollowrot = curFollowrotDefine;
    } else {
        targetWeight = 0.0f;
        curWeight = 1.0f;
    }
}

void IKData::SampleIfUnset(const platform::Animator& animator) {
    if (curFollowpos == curFollowposDefine) curFollowpos = animator.GetIKPosition(avatarType);
    if (curFollowrot == curFollowrotDefine) curFollowrot = animator.GetIKRotation(avatarType);
}

void IKData::StepWeight(platform::Animator& animator) {
    // Fading in from 0 gives 0.1, 0.19, 0.271: quick at first, then ever slower.
    curWeight = glm::mix(curWeight, targetWeight, kEaseStep);
    animator.SetIKPositionWeight(avatarType, curWeight);
    animator.SetIKRotationWeight(avatarType, curWeight);
}

void IKData::SetIK(platform::Animator& animator) {
    if (isFollow) {
        // When the target object is gone, the last pos and rot stay in force.
        if (platform::GameObject* target = tarTransform.Get()) {
            pos = target->transform().position();
            rot = target->transform().rotation();
        }
        SampleIfUnset(animator);
        StepWeight(animator);
    } else if (curWeight != targetWeight) {
        StepWeight(animator);
    }
    if (curWeight <= 0.0f) return;
    // A goal released before any pass sampled it fades out from the animated pose, not from the
    // "not sampled" marker far away.
    SampleIfUnset(animator);
    // Hard puts the goal on the target in one pass, though the weight still fades in.
    const float a = followType == EIKFollowType::Hard ? 1.0f : kEaseStep;
    curFollowpos = glm::mix(curFollowpos, pos, a);
    curFollowrot = glm::slerp(curFollowrot, rot, a);
    animator.SetIKPosition(avatarType, curFollowpos);
    animator.SetIKRotation(avatarType, curFollowrot);
}
