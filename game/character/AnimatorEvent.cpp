// Placeholder bodies: to be written.
#include "game/character/AnimatorEvent.h"

void AnimatorEvent::Event(const std::string&) {}
bool AnimatorEvent::OnMessage(std::string_view, const std::any&) { return false; }
