// Handler table.
#include "framework/message/MessageDispatchCenter.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

namespace {
// The handler's callable type in full: for a lambda it names the function that made it.
std::string HandlerName(const std::type_info& type) {
    int status = 0;
    // Returns a malloc'd buffer, or null on failure; hence std::free, which accepts null, and the
    // fallback to the raw type name.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name) ? name : type.name();
    std::free(name);
    return result;
}

// Starts at 1 so that the 0 in a fresh cache matches no snapshot. One counter serves all centers,
// so a new center built at a destroyed one's address still differs from what a thread cached.
std::atomic<uint64_t> g_NextVersion{1};

// What one dispatching thread last looked up. A snapshot that a handler's change replaced while the thread
// was still dispatching from it is kept until that outermost dispatch returns.
struct DispatchCache {
    const void* center = nullptr;
    uint64_t version = 0;
    // Owns the snapshot that view and lastHandlers point into. The type is erased because Snapshot
    // is private to the center.
    std::shared_ptr<const void> tables;
    const MessageDispatchCenter::Tables* view = nullptr;
    enSocketType lastType = enSocketType::Login;
    int64_t lastKey = -1;
    const MessageDispatchCenter::Handlers* lastHandlers = nullptr;
    int depth = 0;
    std::vector<std::shared_ptr<const void>> retired;
    // The message being dispatched on this thread, and by which center.
    const void* currentCenter = nullptr;
    const MPInfo* current = nullptr;
};
thread_local DispatchCache t_Cache;
}  // namespace

// Publishes an empty snapshot at once, so Current and Modify always have one to read or copy.
MessageDispatchCenter::MessageDispatchCenter() {
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->version = g_NextVersion.fetch_add(1);
    m_Version = snapshot->version;
    m_Snapshot = std::move(snapshot);
}

std::shared_ptr<const MessageDispatchCenter::Snapshot> MessageDispatchCenter::Current() const {
    std::lock_guard lock(m_Mutex);
    return m_Snapshot;
}

// Copies the whole table, so the cost grows with the number of registrations, while threads still
// reading the old snapshot see it unchanged. The caller must hold m_Mutex: a dispatcher that sees
// the new version before m_Snapshot is swapped then waits in Current until the swap is done.
template <class Change>
void MessageDispatchCenter::Modify(Change&& change) {
    auto next = std::make_shared<Snapshot>(*m_Snapshot);
    change(next->m_dirRequest_PacketBase);
    next->version = g_NextVersion.fetch_add(1);
    m_Version.store(next->version, std::memory_order_release);
    m_Snapshot = std::move(next);
}

void MessageDispatchCenter::RegisterRequest(int32_t mainId, int32_t subId, enSocketType socketType,
                                            MessageCallback callBack) {
    bool repeated = false;
    std::string stored;
    {
        std::lock_guard lock(m_Mutex);
        Modify([&](Tables& tables) {
            auto& handlers = tables[socketType][Key(mainId, subId)];
            repeated = !handlers.empty();
            if (repeated && XDebug::Active(LogHelper::Net)) stored = HandlerName(handlers.front().TargetType());
            // Replaces instead of appending: registering A and then B under the same ids leaves
            // only B.
            handlers.assign(1, std::move(callBack));
        });
    }
    // Logged after the lock is released; the old handler's name was taken above, before it was
    // overwritten.
    if (repeated && XDebug::Active(LogHelper::Net))
        XDebug::LogError(StringFormat("消息注册了多次回调:{0},{1},{2}", mainId, subId, stored), LogHelper::Net);
}

void MessageDispatchCenter::UnRegisterRequest(int32_t mainId, int32_t subId, enSocketType socketType,
                                              const MessageCallback& callBack) {
    std::lock_guard lock(m_Mutex);
    auto table = m_Snapshot->m_dirRequest_PacketBase.find(socketType);
    if (table == m_Snapshot->m_dirRequest_PacketBase.end()) return;
    // Unknown ids return here, so the operator[] below cannot create an entry and no snapshot is
    // copied for nothing.
    if (table->second.find(Key(mainId, subId)) == table->second.end()) return;
    Modify([&](Tables& tables) {
        auto& handlers = tables[socketType][Key(mainId, subId)];
        // Removing the last handler leaves an empty entry behind, which HandlerCount reports as 0,
        // not -1.
        handlers.erase(std::remove(handlers.begin(), handlers.end(), callBack), handlers.end());
    });
}

void MessageDispatchCenter::MessageDispatch(const MPInfo* info, enSocketType socketType) {
    if (info == nullptr) {
        if (XDebug::Active(LogHelper::Net)) XDebug::LogError(std::string("MessageDispatch:") + SocketTypeName(socketType), LogHelper::Net);
        return;
    }
    _lastPacketTimestamp.store(static_cast<int64_t>(info->nTimeReceive), std::memory_order_relaxed);
    DispatchCache& cache = t_Cache;
    if (cache.center != this || cache.version != m_Version.load(std::memory_order_acquire)) {
        auto snapshot = Current();
        // In a nested dispatch the outer loop is still walking handlers in the old snapshot, so it
        // is parked in retired instead of being freed under that loop.
        if (cache.depth > 0 && cache.tables) cache.retired.push_back(std::move(cache.tables));
        cache.center = this;
        // Taken from the snapshot itself, since m_Version may have moved on after the comparison
        // above.
        cache.version = snapshot->version;
        cache.view = &snapshot->m_dirRequest_PacketBase;
        cache.tables = std::move(snapshot);
        // The remembered pointer leads into the previous snapshot and must not be used with the
        // new one.
        cache.lastHandlers = nullptr;
        cache.lastKey = -1;
    }
    // Ids 2 and 5 give 200005. Keys stay distinct while subId lies in 0 to 99999.
    const int64_t key = Key(info->mainId, info->subId);
    const Handlers* handlers = nullptr;
    // A run of messages with the same ids skips both map lookups. Only hits are remembered, so ids
    // without an entry are searched for each time.
    if (cache.lastHandlers && cache.lastType == socketType && cache.lastKey == key) {
        handlers = cache.lastHandlers;
    } else {
        auto table = cache.view->find(socketType);
        if (table != cache.view->end()) {
            auto entry = table->second.find(key);
            if (entry != table->second.end()) handlers = &entry->second;
        }
        if (handlers) {
            cache.lastType = socketType;
            cache.lastKey = key;
            cache.lastHandlers = handlers;
        }
    }
    if (handlers && !handlers->empty()) {
        if (XDebug::Active(LogHelper::Net))
            XDebug::Log(StringFormat("MessageDispatch(Register): {0}: mainID: {1} | subId:{2} | index:{3}",
                                     SocketTypeName(socketType), info->mainId, info->subId, info->nIndex),
                        LogHelper::Net);
        // Its destructor also runs when a handler throws, so depth and the current message are
        // restored either way. After a nested dispatch, CurrentInfo gives the outer message again;
        // retired snapshots go only when depth returns to 0.
        struct Leave {
            DispatchCache& cache;
            const void* outerCenter;
            const MPInfo* outer;
            ~Leave() {
                cache.currentCenter = outerCenter;
                cache.current = outer;
                if (--cache.depth == 0) cache.retired.clear();
            }
        } leave{cache, cache.currentCenter, cache.current};
        cache.currentCenter = this;
        cache.current = info;
        ++cache.depth;
        // Walks the snapshot found above even if a handler registers or unregisters meanwhile;
        // such changes count from the next dispatch.
        for (const auto& handler : *handlers) handler(info->data);
        return;
    }
    if (XDebug::Active(LogHelper::Net))
        XDebug::Log(StringFormat("MessageDispatch(NoRegister): {0}: mainID: {1} | subId:{2} | index:{3}",
                                 SocketTypeName(socketType), info->mainId, info->subId, info->nIndex),
                    LogHelper::Net);
}

const MPInfo* MessageDispatchCenter::CurrentInfo() const {
    const DispatchCache& cache = t_Cache;
    // While a handler of this center dispatches through another center, the current message
    // belongs to that one and this returns null.
    return cache.currentCenter == this ? cache.current : nullptr;
}

// Publishes an empty table; a dispatch already running still finishes with the handlers it found.
void MessageDispatchCenter::Clear() {
    std::lock_guard lock(m_Mutex);
    Modify([](Tables& tables) { tables.clear(); });
}

int MessageDispatchCenter::HandlerCount(int32_t mainId, int32_t subId, enSocketType socketType) const {
    // Holding the snapshot keeps the iterators below valid without the lock.
    auto snapshot = Current();
    auto table = snapshot->m_dirRequest_PacketBase.find(socketType);
    if (table == snapshot->m_dirRequest_PacketBase.end()) return -1;
    auto entry = table->second.find(Key(mainId, subId));
    return entry == table->second.end() ? -1 : static_cast<int>(entry->second.size());
}

}  // namespace TavoBasic::Net
