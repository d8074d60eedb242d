// Placeholder bodies: to be written.
#include "game/ui/UIGameInjection.h"

UIGameInjection* UIGameInjection::Main() { return nullptr; }
void UIGameInjection::ResetDoseValue() {}
void UIGameInjection::SetDoseValue(float) {}
void UIGameInjection::UpdateRayPos(glm::vec2) {}
void UIGameInjection::RayActive(bool) {}
