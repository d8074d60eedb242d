// Placeholder bodies: to be written.
#include "game/ui/UIGame_Tattoo.h"

UIGame_Tattoo* UIGame_Tattoo::Main() { return nullptr; }
void UIGame_Tattoo::UpdateRayPos(glm::vec2) {}
void UIGame_Tattoo::RayActive(bool) {}
