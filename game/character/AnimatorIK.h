// The customer's head rotation (looking at the camera or posed) and the IK goals of its limbs.
#pragma once

#include <map>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/character/IKData.h"
#include "platform/anim/HumanBodyBones.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class EventMessageArgs;

// On the customer's animated model (the body animator's object).
class AnimatorIK : public platform::Component {
public:
    static constexpr float maxAngle = 60.0f;

    std::map<platform::AvatarIKGoal, std::shared_ptr<IKData>> ikDic;
    bool isHeadLookCam = false;
    bool isHeadIkUpdate = true;
    glm::vec2 LR_HeadAngle{0.0f};
    glm::vec2 UD_HeadAngle{0.0f};

    platform::Transform* GetBone(platform::HumanBodyBones bone) const;
    void LR_TrunHead(float Angle);
    void UD_TrunHead(float Angle);
    void OnHeadUp();
    void OnHeadDown();
    void OnHeadUDCenter();
    void OnHeadLeft(EventMessageArgs* args = nullptr);
    void OnHeadRight(EventMessageArgs* args = nullptr);
    void OnHeadCenter(EventMessageArgs* args = nullptr);
    void OnResetFace(EventMessageArgs* args = nullptr);
    void SetHeadLook(const glm::vec3& point);
    void StartSetHeadRot(const glm::quat& rotation);
    void HeadRotationUpdate();
    std::shared_ptr<IKData> SetIKData(platform::AvatarIKGoal goal, const glm::vec3& position, const glm::quat& rotation);
    std::shared_ptr<IKData> SetIKData(platform::AvatarIKGoal goal, platform::Transform* target);
    void CloseIKDate(platform::AvatarIKGoal goal);
};
