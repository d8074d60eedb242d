// Placeholder bodies: to be written.
#include "game/character/CharacterAniLogic.h"

void CharacterAniLogic::Init(platform::Animator*) {}
void CharacterAniLogic::TickAnimation() {}
void CharacterAniLogic::PlayRemainAction() {}
void CharacterAniLogic::PlayAnimation(int32_t) {}
void CharacterAniLogic::PlayAnimation(ECharacterAnimId) {}
void CharacterAniLogic::PlayIdle() {}
void CharacterAniLogic::PlayRun() {}
void CharacterAniLogic::ClearAnimQueue() {}
void CharacterAniLogic::ForceToActionIdle() {}
void CharacterAniLogic::PauseAnim() {}
void CharacterAniLogic::CancelPauseAnim() {}
void CharacterAniLogic::PlayAniImmediately(const std::string&) {}
void CharacterAniLogic::PlayDieImmediately() {}
void CharacterAniLogic::CloseLeftEye() {}
void CharacterAniLogic::CloseRightEye() {}
void CharacterAniLogic::EyeDefault() {}
