// Placeholder bodies: to be written.
#include "game/character/UICamera.h"

platform::Camera* UICamera::main() { return nullptr; }
void UICamera::Awake() {}
