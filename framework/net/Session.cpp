// Session base and in-order delivery.
#include "framework/net/Session.h"

#include <algorithm>

#include "framework/net/OneThreadSynchronizationContext.h"
#include "framework/net/TimeHelper.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

// Holds the parts shared by all sessions: in-order release of numbered messages, and the hand-over
// of results to the main thread. Received messages gather in one open batch, which is posted whole
// or dropped, while errors are posted as separate work that calls the registered callbacks. A
// batch carries the epoch it was opened under, so it can be told apart from later ones.
SequenceReceiver::Outcome SequenceReceiver::Receive(const MPInfoPtr& info,
                                                    const std::function<void(const MPInfoPtr&)>& deliver) {
    // Capacity, not size, because Footprint charges a held message by capacity.
    const size_t body = info->data.capacity();
    return Receive(info->nIndex, body, [&] { deliver(info); }, [&] { return info; },
                   [&](const MPInfoPtr& message) { deliver(message); });
}

// Logged sparingly: a peer could send these as fast as it likes.
void SequenceReceiver::LogTooFarAhead(uint32_t n) {
    // Logs the 1st, 1025th, 2049th rejection and so on; both log methods share this counter.
    if ((m_Rejected++ & 1023) == 0)
        XDebug::LogError(StringFormat("sequence too far ahead:{0},{1}", n, m_nIndexReceive), LogHelper::Net);
}

void SequenceReceiver::LogNoRoom(uint32_t n) {
    if ((m_Rejected++ & 1023) == 0)
        XDebug::LogError(StringFormat("reorder cache full:{0},{1},{2}", n, m_nIndexReceive, m_HeldBytes), LogHelper::Net);
}

// Numbering restarts at 0; the byte bound and the rejection count are kept.
void SequenceReceiver::Reset() {
    m_nIndexReceive = 0;
    mpInfoCache.clear();
    m_HeldBytes = 0;
}

Session::Session(enSocketType type, AService* service)
    : ScocketType(type), Service(service), _opentime(TimeHelper::Now(TimeHelper::MS2T)) {}

Session::~Session() {
    if (m_OpenBatch) m_OpenBatch->Recycle();
}

double Session::Now() const { return static_cast<double>(TimeHelper::Now(TimeHelper::MS2T) - _opentime) / 1000.0; }

void Session::Send(const OutMessage& message) {
    Send(std::make_shared<MPInfo>(message.data, static_cast<int64_t>(message.dataSize), message.mainId, message.subId,
                                  message.nTime, 0, 0));
}

void Session::PostToMain(std::function<void()> action) { OneThreadSynchronizationContext::Instance().Post(std::move(action)); }

void Session::OnError(int e) { RaiseError(e); }

DeliveryBatch& Session::OpenBatch(IMessageDispatch* dispatch, ByteVector& storage) {
    // `storage` is offered just when a batch is opened; later calls return the open batch and
    // leave it alone.
    if (!m_OpenBatch) {
        m_OpenBatch = m_BatchPool->Acquire(weak_from_this(), m_Epoch.load(), dispatch, ScocketType);
        m_OpenBatch->Adopt(storage);
    }
    return *m_OpenBatch;
}

void Session::PostBatch() {
    if (!m_OpenBatch) return;
    DeliveryBatch* batch = m_OpenBatch;
    // Cleared before posting: once queued, the batch may be run and recycled by the main thread at
    // any moment.
    m_OpenBatch = nullptr;
    OneThreadSynchronizationContext::Instance().Post(batch);
}

void Session::DropBatch() {
    if (!m_OpenBatch) return;
    m_OpenBatch->Recycle();
    m_OpenBatch = nullptr;
}

void Session::RaiseError(int e) {
    // A queued error does not keep the session alive; if the session is gone by then, nothing is
    // called.
    std::weak_ptr<Session> weak = weak_from_this();
    PostToMain([weak, e] {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::pair<const void*, SessionErrorCallback>> callbacks;
        {
            std::lock_guard lock(self->m_CallbackMutex);
            // Copied so that callbacks run without the lock and may add or remove entries
            // themselves; one removed meanwhile can still be called this time.
            callbacks = self->errorCallback;
        }
        for (auto& [owner, callback] : callbacks)
            if (callback) callback(*self, e);
    });
}

void Session::AddErrorCallback(const void* owner, SessionErrorCallback callback) {
    std::lock_guard lock(m_CallbackMutex);
    errorCallback.emplace_back(owner, std::move(callback));
}

void Session::RemoveErrorCallback(const void* owner) {
    std::lock_guard lock(m_CallbackMutex);
    std::erase_if(errorCallback, [owner](const auto& entry) { return entry.first == owner; });
}

}  // namespace TavoBasic::Net
