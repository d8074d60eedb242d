// Session: the client's logical link to one server role, base of SingleSession and MutilSession. Also the
// in-order delivery by sequence number that both kinds share.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/message/IMessageDispatch.h"
#include "framework/message/MPInfo.h"
#include "framework/net/AChannel.h"
#include "framework/net/DeliveryBatch.h"
#include "framework/net/MessageError.h"
#include "framework/net/MessagePacker.h"
#include "framework/net/SpinLock.h"

namespace TavoBasic::Net {

class Session;
using SessionErrorCallback = std::function<void(Session& session, int code)>;

// Messages received ahead of the next expected sequence number wait here. The window is bounded: a number
// more than kMaxAhead beyond the expected one cannot be a live reordering and is dropped, so a peer cannot
// grow the cache without limit. What is held is bounded in bytes as well (a peer that withholds one number
// could otherwise park kMaxAhead packets of 64 KiB): a message that does not fit is dropped.
class SequenceReceiver {
public:
    static constexpr uint32_t kMaxAhead = 4096;
    static constexpr size_t kDefaultMaxHeldBytes = size_t{4} << 20;
    enum class Outcome { Delivered, Held, Duplicate, TooFarAhead, NoRoom };

    // The byte bound every receiver made afterwards starts with (a setting of the process, for the
    // sessions that own their receivers).
    static void SetDefaultMaxHeldBytes(size_t bytes) { s_DefaultMaxHeldBytes = bytes; }
    static size_t DefaultMaxHeldBytes() { return s_DefaultMaxHeldBytes; }
    // This receiver's byte bound; lowering it does not drop what is already held.
    void SetMaxHeldBytes(size_t bytes) { m_MaxHeldBytes = bytes; }
    size_t MaxHeldBytes() const { return m_MaxHeldBytes; }
    // What the held messages occupy (bodies and their records).
    size_t HeldBytes() const { return m_HeldBytes; }

    // Calls deliver(message) for `info` and every cached successor, in order.
    Outcome Receive(const MPInfoPtr& info, const std::function<void(const MPInfoPtr&)>& deliver);
    // The same for a message that is not an MPInfo yet (its body still in the receive buffer): `bodySize`
    // is its body's length; deliverNew() delivers it where it is; hold() makes the MPInfo to keep when it
    // arrived early; deliverHeld(const MPInfoPtr&) gets each cached successor.
    template <class DeliverNew, class Hold, class DeliverHeld>
    Outcome Receive(uint32_t n, size_t bodySize, DeliverNew&& deliverNew, Hold&& hold, DeliverHeld&& deliverHeld);
    void Reset();
    uint32_t Expected() const { return m_nIndexReceive; }
    size_t Cached() const { return mpInfoCache.size(); }

    uint32_t m_nIndexReceive = 0;
    std::map<uint32_t, MPInfoPtr> mpInfoCache;

private:
    static size_t Footprint(const MPInfo& info) { return sizeof(MPInfo) + info.data.capacity(); }
    void LogTooFarAhead(uint32_t n);
    void LogNoRoom(uint32_t n);

    static inline std::atomic<size_t> s_DefaultMaxHeldBytes{kDefaultMaxHeldBytes};

    uint64_t m_Rejected = 0;
    size_t m_MaxHeldBytes = s_DefaultMaxHeldBytes;
    size_t m_HeldBytes = 0;
};

// A message to send whose body stays the caller's: a session copies it only where it has to keep it (a
// queue while connecting or registering). The session stamps the sequence number (and, over gateways,
// the time) as Send(MPInfoPtr) does.
struct OutMessage {
    int32_t mainId = 0;
    int32_t subId = 0;
    uint32_t nTime = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(enSocketType type, AService* service);
    virtual ~Session();

    virtual bool IsConnect() = 0;
    // Caller's thread. The session stamps the sequence number.
    virtual void Send(const MPInfoPtr& info) = 0;
    virtual void Send(const OutMessage& message);
    virtual void Close() = 0;
    // The connect result (0 or a code) is delivered to `onresult` on the main thread.
    virtual void GoConnect(std::function<void(int)> onresult) = 0;
    // Network thread, about every 20 ms.
    virtual void OnUpdate() {}
    // Posts errorCallback(this, e) to the main thread.
    virtual void OnError(int e);

    enSocketType ScocketType;
    AService* Service;

    // Seconds since the session was made (real time: the network clock, not game time).
    double Now() const;

    // Messages received but not yet dispatched are skipped (NetMgr::ClearAll: the handler table goes away).
    void DropPending() { NewEpoch(); }
    // Whether work made under `epoch` still belongs to this link (no reconnect or drop since).
    bool IsCurrent(uint64_t epoch) const { return m_Epoch.load(std::memory_order_acquire) == epoch; }

    void AddErrorCallback(const void* owner, SessionErrorCallback callback);
    void RemoveErrorCallback(const void* owner);

protected:
    void PostToMain(std::function<void()> action);
    void RaiseError(int e);
    void NewEpoch() { m_Epoch.fetch_add(1, std::memory_order_acq_rel); }

    // The receive side (called with m_RecvMutex held): delivered messages gather in the open batch, which
    // goes to the main thread as one piece of work when the receive that filled it ends, or before
    // anything else this session posts from that receive (an error), so that the order holds.
    // `storage`: the receive's buffer, which the batch takes where it can (see DeliveryBatch::Adopt).
    DeliveryBatch& OpenBatch(IMessageDispatch* dispatch, ByteVector& storage);
    void PostBatch();
    void DropBatch();

    MessagePacker messagePacker;
    int64_t _opentime;
    // Serializes the session's counters, queues, timers and channel lists between the sending thread, the
    // network thread and the completion threads. Recursive: handlers of one path call the others. A spin
    // lock: the sending thread of a multi-gateway session takes it per message, and it is held briefly.
    mutable RecursiveSpinLock m_Mutex;
    // Serializes the receive side (sequence numbers, the reorder cache, the open batch) between completion
    // threads; taken once per received batch. When both are needed, m_Mutex comes first. On a cache line
    // apart from what the sending thread writes.
    alignas(64) SpinLock m_RecvMutex;

private:
    DeliveryBatch* m_OpenBatch = nullptr;  // under m_RecvMutex
    alignas(64) std::atomic<uint64_t> m_Epoch{0};
    std::shared_ptr<DeliveryBatch::Pool> m_BatchPool = std::make_shared<DeliveryBatch::Pool>();
    std::mutex m_CallbackMutex;
    std::vector<std::pair<const void*, SessionErrorCallback>> errorCallback;
};

template <class DeliverNew, class Hold, class DeliverHeld>
SequenceReceiver::Outcome SequenceReceiver::Receive(uint32_t n, size_t bodySize, DeliverNew&& deliverNew, Hold&& hold,
                                                    DeliverHeld&& deliverHeld) {
    if (n < m_nIndexReceive) return Outcome::Duplicate;
    if (n > m_nIndexReceive) {
        if (mpInfoCache.count(n) != 0) return Outcome::Duplicate;
        if (n - m_nIndexReceive > kMaxAhead) {
            LogTooFarAhead(n);
            return Outcome::TooFarAhead;
        }
        if (sizeof(MPInfo) + bodySize > m_MaxHeldBytes - std::min(m_HeldBytes, m_MaxHeldBytes)) {
            LogNoRoom(n);
            return Outcome::NoRoom;
        }
        MPInfoPtr held = hold();
        m_HeldBytes += Footprint(*held);
        mpInfoCache.emplace(n, std::move(held));
        return Outcome::Held;
    }
    deliverNew();
    ++m_nIndexReceive;
    if (mpInfoCache.empty()) return Outcome::Delivered;
    for (auto next = mpInfoCache.find(m_nIndexReceive); next != mpInfoCache.end();
         next = mpInfoCache.find(m_nIndexReceive)) {
        MPInfoPtr message = std::move(next->second);
        mpInfoCache.erase(next);
        m_HeldBytes -= std::min(m_HeldBytes, Footprint(*message));
        deliverHeld(message);
        ++m_nIndexReceive;
    }
    return Outcome::Delivered;
}

}  // namespace TavoBasic::Net
