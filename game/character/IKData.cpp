// Placeholder bodies: to be written.
#include "game/character/IKData.h"

IKData::IKData(platform::AvatarIKGoal goal) : avatarType(goal) {}
void IKData::SetIsFollow(bool follow) { isFollow = follow; }
void IKData::SetIK(platform::Animator&) {}
