// Clip events arrive as the by-name message "Event" with the key as a string argument.
#include "game/character/AnimatorEvent.h"

void AnimatorEvent::Event(const std::string& key) {
    // A callback may attach or detach others; walk a copy so the list as it stood gets the key.
    const auto callbacks = OnEvent;
    for (const auto& callback : callbacks)
        if (callback) callback(key);
}

bool AnimatorEvent::OnMessage(std::string_view message, const std::any& argument) {
    if (message != "Event") return false;
    if (const auto* key = std::any_cast<std::string>(&argument))
        Event(*key);
    else if (const auto* text = std::any_cast<const char*>(&argument))
        Event(*text ? std::string(*text) : std::string());
    else
        Event(std::string());
    return true;
}
