// Placeholder bodies: to be written.
#include "game/ui/UIGame_Wrinkle.h"

UIGame_Wrinkle* UIGame_Wrinkle::Main() { return nullptr; }
void UIGame_Wrinkle::UpdateRayPos(glm::vec2) {}
void UIGame_Wrinkle::RayActive(bool) {}
