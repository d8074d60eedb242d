// Placeholder bodies: to be written.
#include "game/ui/UIGame_EyeBag.h"

UIGame_EyeBag* UIGame_EyeBag::Main() { return nullptr; }
void UIGame_EyeBag::UpdateRayPos(const glm::vec3&) {}
void UIGame_EyeBag::RayActive(bool) {}
void UIGame_EyeBag::UpdateEyePos(const glm::vec3&, const glm::vec3&) {}
