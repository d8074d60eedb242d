// Receives the customer clips' events (by-name message "Event") and hands their keys on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

class AnimatorEvent : public platform::Component {
public:
    // Multicast: every attached callback gets the event's key.
    std::vector<std::function<void(const std::string&)>> OnEvent;

    void Event(const std::string& key);
    bool OnMessage(std::string_view message, const std::any& argument) override;
};
