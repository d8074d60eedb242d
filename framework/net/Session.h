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

#include "framework/net/AChannel.h"
#include "framework/net/IMessageDispatch.h"
#include "framework/net/MPInfo.h"
#include "framework/net/MessageError.h"
#include "framework/net/MessagePacker.h"

namespace TavoBasic::Net {

class Session;
using SessionErrorCallback = std::function<void(Session& session, int code)>;

// Messages received ahead of the next expected sequence number wait here. The window is bounded: a number
// more than kMaxAhead beyond the expected one cannot be a live reordering and is dropped, so a peer cannot
// grow the cache without limit.
class SequenceReceiver {
public:
    static constexpr uint32_t kMaxAhead = 4096;
    enum class Outcome { Delivered, Held, Duplicate, TooFarAhead };

    // Calls deliver(message) for `info` and every cached successor, in order.
    Outcome Receive(const MPInfoPtr& info, const std::function<void(const MPInfoPtr&)>& deliver);
    void Reset();
    uint32_t Expected() const { return m_nIndexReceive; }
    size_t Cached() const { return mpInfoCache.size(); }

    uint32_t m_nIndexReceive = 0;
    std::map<uint32_t, MPInfoPtr> mpInfoCache;

private:
    uint64_t m_Rejected = 0;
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
