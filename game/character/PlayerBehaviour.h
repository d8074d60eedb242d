// The customer: the walk to the chair, the sit-down, the clips' events, the per-procedure face
// settings, the victory, and the face's reaction to the brush.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class CharacterAniLogic;
class AnimatorEvent;
class AnimatorIK;
class FaceUpdate;
class RoleProperty;
class AvatarNode;
class EventMessageArgs;

class PlayerBehaviour : public platform::Component {
public:
    platform::Ref<::CharacterAniLogic> CharacterAniLogic;
    platform::Ref<::AnimatorEvent> AnimatorEvent;
    platform::Ref<::AnimatorIK> AnimatorIK;
    platform::Ref<::FaceUpdate> FaceUpdate;
    platform::Ref<RoleProperty> roleProperty;
    platform::Ref<::AvatarNode> AvatarNode;
    bool isEnterSite = true;
    glm::vec3 targetPos{0.0f};
    float moveSpeed = 1.0f;
    bool isSitDownDone = false;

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
};
