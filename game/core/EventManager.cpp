// Event bus: chains by name, dispatch over a snapshot of the chain.
#include "game/core/EventManager.h"

#include <algorithm>

namespace {
// The function-local static is built on first use, so an observer can be set even while other
// files' globals are still being initialised.
std::function<void(const std::string&)>& PostObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}
}  // namespace

EventListener EventListener::Of(void (*function)(EventMessageArgs*)) {
    EventListener l;
    l.m_Target = reinterpret_cast<const void*>(function);
    l.m_Call = function;
    return l;
}

EventListener EventListener::Keyed(const void* owner, int key, Call call) {
    EventListener l;
    l.m_Target = owner;
    // The rest of m_Method stays zero from its initialiser, so operator== can compare the whole
    // array and not just the key's bytes.
    std::memcpy(l.m_Method.data(), &key, sizeof(key));
    l.m_Call = std::move(call);
    return l;
}

bool EventListener::operator==(const EventListener& other) const {
    // Types are compared by pointer first and then by value, because one type may have several
    // type_info objects across shared libraries. A listener without a type never equals one that
    // has it.
    return m_Target == other.m_Target && m_Method == other.m_Method &&
           (m_Type == other.m_Type || (m_Type && other.m_Type && *m_Type == *other.m_Type));
}

std::map<std::string, EventManager::Chain, std::less<>>& EventManager::eventTask() {
    static std::map<std::string, Chain, std::less<>> table;
    return table;
}

void EventManager::RegisterEvent(const std::string& eventKey, EventListener listener) {
    Chain& chain = eventTask()[eventKey];
    if (chain && std::find(chain->begin(), chain->end(), listener) != chain->end()) return;
    // The new chain is built beside the old one, which a running post may still be walking. A
    // listener added during a post is first called by the next post of that name.
    auto next = chain ? std::make_shared<std::vector<EventListener>>(*chain) : std::make_shared<std::vector<EventListener>>();
    next->push_back(std::move(listener));
    chain = std::move(next);
}

void EventManager::UnregisterEvent(const std::string& eventKey, const EventListener& listener) {
    auto& table = eventTask();
    auto it = table.find(eventKey);
    if (it == table.end()) return;
    const Chain& chain = it->second;
    if (std::find(chain->begin(), chain->end(), listener) == chain->end()) return;
    auto next = std::make_shared<std::vector<EventListener>>(*chain);
    next->erase(std::remove(next->begin(), next->end(), listener), next->end());
    // Dropping the empty chain lets HasEvent test only for the name.
    if (next->empty())
        table.erase(it);
    else
        it->second = std::move(next);
}

void EventManager::PostEvent(const std::string& eventKey, EventMessageArgs* args, bool dispose) {
    if (PostObserver()) PostObserver()(eventKey);
    // Disposal sits in a destructor so that it also happens when no chain exists or a listener
    // throws.
    struct DisposeAtEnd {
        EventMessageArgs* args;
        bool dispose;
        ~DisposeAtEnd() {
            if (args && dispose) args->Dispose();
        }
    } disposer{args, dispose};
    auto& table = eventTask();
    auto it = table.find(eventKey);
    if (it == table.end()) return;
    // The copied pointer keeps this vector alive if a listener changes the table. With chain [A,
    // B], B still runs in this post even if A unregisters it.
    const Chain chain = it->second;  // the chain as it stood when the post began
    for (const EventListener& listener : *chain) listener(args);
}

bool EventManager::HasEvent(const std::string& eventKey) { return eventTask().count(eventKey) != 0; }

size_t EventManager::ListenerCount(const std::string& eventKey) {
    auto it = eventTask().find(eventKey);
    return it == eventTask().end() ? 0 : it->second->size();
}

void EventManager::SetPostObserver(std::function<void(const std::string&)> observer) {
    PostObserver() = std::move(observer);
}
