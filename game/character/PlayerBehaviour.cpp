// Placeholder bodies: to be written.
#include "game/character/PlayerBehaviour.h"

void PlayerBehaviour::EnterSite() {}
void PlayerBehaviour::SetMoveTarget(const std::string&, bool) {}
void PlayerBehaviour::SetTarget(const glm::vec3&) {}
void PlayerBehaviour::OnAnimEvent(const std::string&) {}
void PlayerBehaviour::OnEnterGameMode(EventMessageArgs*) {}
void PlayerBehaviour::OnExitGameMode(EventMessageArgs*) {}
void PlayerBehaviour::PlayVictoryAnim() {}
void PlayerBehaviour::PlayFallAnim() {}
void PlayerBehaviour::TrunBody(float, float) {}
void PlayerBehaviour::FaceLookTarget(const glm::vec3&) {}
