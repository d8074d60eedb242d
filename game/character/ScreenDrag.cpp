// Placeholder bodies: to be written.
#include "game/character/ScreenDrag.h"

void ScreenDrag::SetMove(const glm::vec3&) {}
void ScreenDrag::Update() {}
