// Placeholder bodies: to be written.
#include "game/tools/InjectionCanvas.h"

InjectionCanvas* InjectionCanvas::curInjectionCanvas() { return nullptr; }
void InjectionCanvas::SetArea(glm::vec2) {}
void InjectionCanvas::SetHeight(float) {}
bool InjectionCanvas::CheckUV(glm::vec2) const { return false; }
