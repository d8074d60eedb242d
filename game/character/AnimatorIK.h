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
namespace platform {
class Animator;
}

// On the customer's animated model (the body animator's object, a child of the root). The head
// turns on the animator's IK pass of layer 1; the head bone's local x axis turns the face left and
// right, its local z axis up and down. Main thread only.
class AnimatorIK : public platform::Component {
public:
    static constexpr float maxAngle = 60.0f;

    std::map<platform::AvatarIKGoal, std::shared_ptr<IKData>> ikDic;
    platform::Ref<platform::Animator> _animator;
    glm::quat headTargetRotation{1, 0, 0, 0};
    glm::quat curRotation{1, 0, 0, 0};
    glm::quat defineRotation{1, 0, 0, 0};
    float headRotSpeed = 2.0f;
    platform::Ref<platform::GameObject> HeadChild;  // "headChild" under the head bone, made on first use
    bool isHeadLookCam = false;
    bool isHeadIkUpdate = true;
    glm::vec2 LR_HeadAngle{0.0f};  // x: head left, y: head right (authored)
    glm::vec2 UD_HeadAngle{0.0f};  // x: head down, y: head up (authored)
    bool isTestHeadRot = false;
    glm::vec3 testHeadRot{0.0f};

    // The customer's root: the parent of this component's object (null at the top level).
    platform::Transform* Self() const;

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

    // The head-look target for a point p, with the head child already turned to look at it: the
    // rule of SetHeadLook, exposed so the formula can be checked on its own.
    static glm::quat HeadLookTarget(const glm::vec3& rootForward, float rootYaw, const glm::vec3& point,
                                    const glm::vec3& lookEuler);

    void Awake() override;
    void Update() override;
    void OnAnimatorIK(int layerIndex) override;
    void OnDestroy() override;

private:
    IKData& Goal(platform::AvatarIKGoal goal);
};
