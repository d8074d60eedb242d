// One IK goal of the customer (hand or foot): its target, how it follows, and its eased weight.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/HumanBodyBones.h"
#include "platform/core/Ref.h"

namespace platform {
class Animator;
class Transform;
class GameObject;
}

enum class EIKFollowType : int32_t { Soft = 0, Hard = 1 };

// Kept by AnimatorIK::ikDic and handed to the procedures that set a goal. Main thread only.
class IKData {
public:
    explicit IKData(platform::AvatarIKGoal goal);

    // Fraction of the remaining weight, and of the remaining way for a soft goal, taken per pass.
    static constexpr float kEaseStep = 0.1f;

    EIKFollowType followType = EIKFollowType::Soft;
    platform::AvatarIKGoal avatarType;
    glm::vec3 pos{0.0f};
    glm::quat rot{1, 0, 0, 0};
    platform::Ref<platform::GameObject> tarTransform;  // the object whose transform the target follows
    glm::vec3 curFollowpos;
    glm::quat curFollowrot;
    // "Not sampled yet": the current goal is taken from the animated pose at the next pass.
    glm::vec3 curFollowposDefine;
    glm::quat curFollowrotDefine;
    float targetWeight = 0.0f;
    float curWeight = 0.0f;

    bool IsFollow() const { return isFollow; }
    // True: fades in from weight 0 and samples the goal afresh; false: fades out from weight 1.
    // Setting the current value again changes nothing.
    void SetIsFollow(bool follow);
    // Once per IK pass of the animator's layer 1 (from AnimatorIK::OnAnimatorIK).
    void SetIK(platform::Animator& animator);

private:
    void StepWeight(platform::Animator& animator);
    void SampleIfUnset(const platform::Animator& animator);

    bool isFollow = false;
};
