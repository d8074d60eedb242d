// MessageDispatchCenter: handlers keyed by mainId * 100000 + subId, one table per socket kind.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/message/IMessageDispatch.h"

namespace TavoBasic::Net {

// Meant for the main thread, but safe from several: the LAN client dispatches on its transport's thread.
// The tables are an immutable snapshot that every registration replaces, so a dispatch takes no lock: each
// dispatching thread keeps the snapshot it last used and looks again only when the tables changed.
// Handlers run on the dispatching thread with no lock held, so they may register and unregister.
class MessageDispatchCenter : public IMessageDispatch {
public:
    static constexpr int64_t MAIN_ID_MULT = 100000;
    static int64_t Key(int32_t mainId, int32_t subId) { return static_cast<int64_t>(mainId) * MAIN_ID_MULT + subId; }

    MessageDispatchCenter();
    void RegisterRequest(int32_t mainId, int32_t subId, enSocketType socketType, MessageCallback callBack) override;
    void UnRegisterRequest(int32_t mainId, int32_t subId, enSocketType socketType,
                           const MessageCallback& callBack) override;
    void MessageDispatch(const MPInfo* info, enSocketType socketType) override;
    void Clear() override;

    int64_t LastPacketTimestamp() const { return _lastPacketTimestamp.load(std::memory_order_relaxed); }
    // The message whose handlers are running on the calling thread (null outside a dispatch), for handlers
    // that need its header.
    const MPInfo* CurrentInfo() const;
    // Handlers stored under the ids (0 for an empty entry, -1 for none).
    int HandlerCount(int32_t mainId, int32_t subId, enSocketType socketType) const;

    using Handlers = std::vector<MessageCallback>;
    using Tables = std::map<enSocketType, std::map<int64_t, Handlers>>;

private:
    struct Snapshot {
        Tables m_dirRequest_PacketBase;
        uint64_t version = 0;  // unique across every center of the process
    };
    std::shared_ptr<const Snapshot> Current() const;
    // Replaces the snapshot with `change` applied to a copy (under m_Mutex).
    template <class Change>
    void Modify(Change&& change);

    mutable std::mutex m_Mutex;
    std::shared_ptr<const Snapshot> m_Snapshot;
    std::atomic<uint64_t> m_Version{0};
    std::atomic<int64_t> _lastPacketTimestamp{0};
};

}  // namespace TavoBasic::Net
