// Session: the client's logical link to one server role, base of SingleSession and MutilSession. Also the
// in-order delivery by sequence number that both kinds share.
#pragma once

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
#include "framework/net/MessageError.h"
#include "framework/net/MessagePacker.h"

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
    void Reset();
    uint32_t Expected() const { return m_nIndexReceive; }
    size_t Cached() const { return mpInfoCache.size(); }

    uint32_t m_nIndexReceive = 0;
    std::map<uint32_t, MPInfoPtr> mpInfoCache;

private:
    static size_t Footprint(const MPInfo& info) { return sizeof(MPInfo) + info.data.capacity(); }

    static inline std::atomic<size_t> s_DefaultMaxHeldBytes{kDefaultMaxHeldBytes};

    uint64_t m_Rejected = 0;
    size_t m_MaxHeldBytes = s_DefaultMaxHeldBytes;
    size_t m_HeldBytes = 0;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(enSocketType type, AService* service);
    virtual ~Session() = default;

    virtual bool IsConnect() = 0;
    // Caller's thread. The session stamps the sequence number.
    virtual void Send(const MPInfoPtr& info) = 0;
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

    void AddErrorCallback(const void* owner, SessionErrorCallback callback);
    void RemoveErrorCallback(const void* owner);

protected:
    void PostToMain(std::function<void()> action);
    void RaiseError(int e);
    // Posts the dispatch of a delivered message. It is skipped if the session was closed or reconnected
    // before the main thread gets to it, so a dead link never reaches handlers.
    void PostDispatch(IMessageDispatch* dispatch, const MPInfoPtr& message);
    void NewEpoch() { ++m_Epoch; }

    MessagePacker messagePacker;
    int64_t _opentime;
    // Serializes the session's counters, caches, queues and channel lists between the sending thread, the
    // network thread and the completion threads. Recursive: handlers of one path call the others.
    mutable std::recursive_mutex m_Mutex;

private:
    std::atomic<uint64_t> m_Epoch{0};
    std::mutex m_CallbackMutex;
    std::vector<std::pair<const void*, SessionErrorCallback>> errorCallback;
};

}  // namespace TavoBasic::Net
