// Payload record of the event bus.
#include "game/core/EventMessageArgs.h"

// Every keyed access goes through Live(), which throws once the dictionary is dropped, while
// CopyMessage and Dispose work on the shared pointer itself.
std::map<std::string, std::any>& EventMessageArgs::Live() const {
    if (!messages) throw std::logic_error("EventMessageArgs used after Dispose");
    return *messages;
}

void EventMessageArgs::AddOrReplaceMessage(const std::string& key, std::any value) { Live()[key] = std::move(value); }

void EventMessageArgs::RemoveMessage(const std::string& key) { Live().erase(key); }

bool EventMessageArgs::CheckMessage(const std::string& key) const { return Live().count(key) != 0; }

std::any EventMessageArgs::GetMessage(const std::string& key) const {
    const auto& map = Live();
    auto it = map.find(key);
    return it == map.end() ? std::any() : it->second;
}

void EventMessageArgs::CopyMessage(const EventMessageArgs& other) { messages = other.messages; }

void EventMessageArgs::Dispose() {
    // Clearing first empties the dictionary for the records sharing it too; they then find no keys
    // but are not themselves disposed.
    if (messages) messages->clear();
    messages.reset();
}
