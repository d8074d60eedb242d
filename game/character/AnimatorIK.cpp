// Placeholder bodies: to be written.
#include "game/character/AnimatorIK.h"

platform::Transform* AnimatorIK::GetBone(platform::HumanBodyBones) const { return nullptr; }
void AnimatorIK::LR_TrunHead(float) {}
void AnimatorIK::UD_TrunHead(float) {}
void AnimatorIK::OnHeadUp() {}
void AnimatorIK::OnHeadDown() {}
void AnimatorIK::OnHeadUDCenter() {}
void AnimatorIK::OnHeadLeft(EventMessageArgs*) {}
void AnimatorIK::OnHeadRight(EventMessageArgs*) {}
void AnimatorIK::OnHeadCenter(EventMessageArgs*) {}
void AnimatorIK::OnResetFace(EventMessageArgs*) {}
void AnimatorIK::SetHeadLook(const glm::vec3&) {}
void AnimatorIK::StartSetHeadRot(const glm::quat&) {}
void AnimatorIK::HeadRotationUpdate() {}
void AnimatorIK::CloseIKDate(platform::AvatarIKGoal) {}
std::shared_ptr<IKData> AnimatorIK::SetIKData(platform::AvatarIKGoal goal, const glm::vec3&, const glm::quat&) { (void)goal; return nullptr; }
std::shared_ptr<IKData> AnimatorIK::SetIKData(platform::AvatarIKGoal goal, platform::Transform*) { (void)goal; return nullptr; }
