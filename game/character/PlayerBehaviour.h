// The customer: the walk to the chair, the sit-down, the clips' events, the per-procedure face
// settings, the victory, and the face's reaction to the brush.
#pragma once

#include <cstdint>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/character/FaceAnimArea.h"
#include "game/config/GameConfig.h"
#include "platform/anim/HumanBodyBones.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

class CharacterAniLogic;
class AnimatorEvent;
class AnimatorIK;
class FaceUpdate;
class RoleProperty;
class AvatarNode;
class PlayerLevelSetting;
class EventMessageArgs;
struct LevelConfig;

// On the customer's root. Main thread only.
class PlayerBehaviour : public platform::Component {
public:
    static constexpr float kArriveDistance = 0.01f;
    static constexpr float kTurnToSeatTime = 0.5f;
    static constexpr float kSeatSlide = 0.4f;

    // Found among the customer's children when the component is created.
    platform::Ref<::CharacterAniLogic> CharacterAniLogic;
    platform::Ref<::AnimatorEvent> AnimatorEvent;
    platform::Ref<::AnimatorIK> AnimatorIK;
    platform::Ref<::FaceUpdate> FaceUpdate;
    platform::Ref<RoleProperty> roleProperty;
    bool isEnterSite = true;  // not moving to a target
    platform::Ref<platform::GameObject> model;
    glm::vec3 targetPos{0.0f};
    glm::quat targetRotation{1, 0, 0, 0};
    float moveSpeed = 1.0f;  // units per second (authored)
    platform::Ref<PlayerLevelSetting> playerSetting;
    platform::Ref<::AvatarNode> AvatarNode;
    bool isSitDownDone = false;
    int32_t allPixelCount = 0;
    // Debugging aid: while set, this object's pose drives the IK goal AvatarIKGoal every frame.
    platform::Ref<platform::GameObject> testIK;
    platform::AvatarIKGoal AvatarIKGoal = platform::AvatarIKGoal::RightHand;
    ::FaceAnimArea FaceAnimArea;
    FaceAnimData curFaceAnimData;  // the current procedure's face settings
    platform::Ref<platform::GameObject> FaceAnimFollow;  // the eye area, taken at each procedure entry

    const LevelConfig* CurConfig() const;
    ::GameConfig* GameConfig() const;

    void EnterSite();
    void SetMoveTarget(const std::string& movekey, bool isOneFrame);
    void SetTarget(const glm::vec3& point);
    void OnAnimEvent(const std::string& key);
    void OnEnterGameMode(EventMessageArgs* args);
    void OnExitGameMode(EventMessageArgs* args);
    void PlayVictoryAnim();
    void PlayFallAnim();
    void TrunBody(float angle, float time);
    // Called every touch update by the wrinkle and eye-bag brushes with the brush's world position.
    void FaceLookTarget(const glm::vec3& point);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void MoveStep();
};
