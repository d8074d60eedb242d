// One IK goal of the customer (hand or foot): its target, how it follows, and its eased weight.
#pragma once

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

class IKData {
public:
    explicit IKData(platform::AvatarIKGoal goal);

    EIKFollowType followType = EIKFollowType::Soft;
    platform::AvatarIKGoal avatarType;
    glm::vec3 pos{0.0f};
    glm::quat rot{1, 0, 0, 0};
    platform::Ref<platform::GameObject> tarTransform;  // the object whose transform the target follows
    glm::vec3 curFollowpos;
    glm::quat curFollowrot;
    glm::vec3 curFollowposDefine;
    glm::quat curFollowrotDefine;
    float targetWeight = 0.0f;
    float curWeight = 0.0f;

    bool IsFollow() const { return isFollow; }
    void SetIsFollow(bool follow);
    // Once per IK pass.
    void SetIK(platform::Animator& animator);

private:
    bool isFollow = false;
};
