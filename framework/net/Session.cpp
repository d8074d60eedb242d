// Session base and in-order delivery.
#include "framework/net/Session.h"

#include <algorithm>

#include "framework/net/OneThreadSynchronizationContext.h"
#include "framework/net/TimeHelper.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

SequenceReceiver::Outcome SequenceReceiver::Receive(const MPInfoPtr& info,
                                                    const std::function<void(const MPInfoPtr&)>& deliver) {
    uint32_t n = info->nIndex;
    if (n < m_nIndexReceive || mpInfoCache.count(n) != 0) return Outcome::Duplicate;
    if (n > m_nIndexReceive) {
        if (n - m_nIndexReceive > kMaxAhead) {
            // Logged sparingly: a peer could send these as fast as it likes.
            if ((m_Rejected++ & 1023) == 0)
                XDebug::LogError(StringFormat("sequence too far ahead:{0},{1}", n, m_nIndexReceive), LogHelper::Net);
            return Outcome::TooFarAhead;
        }
        const size_t bytes = Footprint(*info);
        if (bytes > m_MaxHeldBytes - std::min(m_HeldBytes, m_MaxHeldBytes)) {
            if ((m_Rejected++ & 1023) == 0)
                XDebug::LogError(StringFormat("reorder cache full:{0},{1},{2}", n, m_nIndexReceive, m_HeldBytes), LogHelper::Net);
            return Outcome::NoRoom;
        }
        m_HeldBytes += bytes;
        mpInfoCache.emplace(n, info);
        return Outcome::Held;
    }
    deliver(info);
    ++m_nIndexReceive;
    for (auto next = mpInfoCache.find(m_nIndexReceive); next != mpInfoCache.end();
         next = mpInfoCache.find(m_nIndexReceive)) {
        MPInfoPtr message = std::move(next->second);
        mpInfoCache.erase(next);
        m_HeldBytes -= std::min(m_HeldBytes, Footprint(*message));
        deliver(message);
        ++m_nIndexReceive;
    }
    return Outcome::Delivered;
}

void SequenceReceiver::Reset() {
    m_nIndexReceive = 0;
    mpInfoCache.clear();
    m_HeldBytes = 0;
}

Session::Session(enSocketType type, AService* service)
    : ScocketType(type), Service(service), _opentime(TimeHelper::Now(TimeHelper::MS2T)) {}

double Session::Now() const { return static_cast<double>(TimeHelper::Now(TimeHelper::MS2T) - _opentime) / 1000.0; }

void Session::PostToMain(std::function<void()> action) { OneThreadSynchronizationContext::Instance().Post(std::move(action)); }

void Session::OnError(int e) { RaiseError(e); }

void Session::PostDispatch(IMessageDispatch* dispatch, const MPInfoPtr& message) {
    std::weak_ptr<Session> weak = weak_from_this();
    uint64_t epoch = m_Epoch.load();
    enSocketType type = ScocketType;
    PostToMain([weak, epoch, dispatch, type, message] {
        auto self = weak.lock();
        if (!self || self->m_Epoch.load() != epoch || !dispatch) return;
        dispatch->MessageDispatch(message.get(), type);
    });
}

void Session::RaiseError(int e) {
    std::weak_ptr<Session> weak = weak_from_this();
    PostToMain([weak, e] {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::pair<const void*, SessionErrorCallback>> callbacks;
        {
            std::lock_guard lock(self->m_CallbackMutex);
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
