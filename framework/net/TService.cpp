// Channel ownership and the listening form.
#include "framework/net/TService.h"

#include <stdexcept>
#include <vector>

#include "framework/net/OneThreadSynchronizationContext.h"
#include "framework/net/TChannel.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/net/tcp/IoService.h"
#include "platform/net/tcp/TcpListener.h"

namespace TavoBasic::Net {

// Keeps the TCP channels in a table guarded by one mutex and held through a shared_ptr, so that a
// holder of a weak_ptr to it can tell when the service has gone. Channels enter from the accept
// callback or ConnectChannel and leave through Remove or Dispose. Ids marked by MarkNeedStartSend
// wait for the next Update, which starts their sends. Sends and disposals run after the mutex is
// released, because a channel calling back into the table would otherwise block on it.
TService::TService(platform::net::IoService* io) : m_Io(io ? io : &platform::net::IoService::Default()) {}

TService::TService(const IPEndPoint& endPoint, AcceptCallback callback, bool acceptOnMainThread,
                   platform::net::IoService* io)
    : TService(io) {
    acceptCallback = std::move(callback);
    int error = 0;
    std::weak_ptr<Table> weak = m_Table;
    AcceptCallback announce = acceptCallback;
    acceptor = platform::net::TcpListener::Listen(
        *m_Io, endPoint,
        [this, weak, announce, acceptOnMainThread](std::shared_ptr<platform::net::TcpSocket> socket) {
            auto table = weak.lock();
            if (!table) return;
            std::shared_ptr<TChannel> channel;
            {
                // Under the table lock: Dispose (which runs before the service goes) waits for this.
                std::lock_guard lock(table->mutex);
                // Once this flag is set, Dispose has already emptied the table, so a channel added
                // now would never be disposed; the socket is closed instead.
                if (table->disposed) {
                    socket->Close();
                    return;
                }
                channel = std::make_shared<TChannel>(this, std::move(socket));
                table->idChannels[channel->Id()] = channel;
            }
            // The lock is released by this point, so the callback may itself call GetChannel or
            // Remove.
            if (!announce) return;
            if (acceptOnMainThread)
                OneThreadSynchronizationContext::Instance().Post([weak, announce, channel] {
                    // The queued call holds the channel alive until it runs, but only a weak
                    // reference to the table: if that has expired by then, the announcement is
                    // dropped.
                    auto live = weak.lock();
                    if (live && !live->disposed) announce(channel);
                });
            else
                announce(channel);
        },
        &error);
    // A failed listen is only logged: the constructor still succeeds, and ListenAddress then
    // returns a default endpoint.
    if (!acceptor) XDebug::LogError(StringFormat("accept error {0}", error), LogHelper::Net);
}

TService::~TService() { Dispose(); }

std::shared_ptr<AChannel> TService::GetChannel(int64_t id) {
    std::lock_guard lock(m_Table->mutex);
    auto found = m_Table->idChannels.find(id);
    return found == m_Table->idChannels.end() ? nullptr : found->second;
}

std::shared_ptr<AChannel> TService::ConnectChannel(const IPEndPoint& endPoint) {
    auto channel = std::make_shared<TChannel>(this, endPoint);
    std::lock_guard lock(m_Table->mutex);
    m_Table->idChannels[channel->Id()] = channel;
    return channel;
}

std::shared_ptr<AChannel> TService::ConnectChannel(const std::string& address) {
    return ConnectChannel(NetworkHelper::ToIPEndPoint(address));
}

void TService::Table::Remove(int64_t id) {
    std::shared_ptr<TChannel> channel;
    {
        std::lock_guard lock(mutex);
        auto found = idChannels.find(id);
        if (found == idChannels.end()) return;
        channel = std::move(found->second);
        idChannels.erase(found);
        // The pending mark goes with the channel, and an unknown id has already returned above, so
        // removing twice does nothing more.
        needStartSendChannel.erase(id);
    }
    channel->Dispose();
}

void TService::Table::MarkNeedStartSend(int64_t id) {
    std::lock_guard lock(mutex);
    // A set holds each id once, so several marks before an Update lead to one StartSend.
    if (!disposed) needStartSendChannel.insert(id);
}

void TService::Remove(int64_t id) { m_Table->Remove(id); }

void TService::MarkNeedStartSend(int64_t id) { m_Table->MarkNeedStartSend(id); }

void TService::Update() {
    std::vector<std::shared_ptr<TChannel>> due;
    {
        std::lock_guard lock(m_Table->mutex);
        // Copying the shared_ptr keeps a channel alive through the send loop even if Remove drops
        // it meanwhile; ids without a channel are skipped.
        for (int64_t id : m_Table->needStartSendChannel) {
            auto found = m_Table->idChannels.find(id);
            if (found != m_Table->idChannels.end()) due.push_back(found->second);
        }
        m_Table->needStartSendChannel.clear();
    }
    for (auto& channel : due) {
        // Caught per channel, so that one failing send does not keep the rest of the batch from
        // starting.
        try {
            if (!channel->IsSending()) channel->StartSend();
        } catch (const std::exception& e) {
            XDebug::LogError(e.what(), LogHelper::Net);
        }
    }
}

void TService::Dispose() {
    // The exchange lets one caller through, so an explicit Dispose followed by the destructor does
    // the work once.
    if (IsDisposed.exchange(true)) return;
    if (acceptor) acceptor->Close();
    std::map<int64_t, std::shared_ptr<TChannel>> channels;
    {
        std::lock_guard lock(m_Table->mutex);
        // The flag and the swap share one lock: an accept either got its channel into the map
        // before the swap or finds the table closed.
        m_Table->disposed = true;
        channels.swap(m_Table->idChannels);
        m_Table->needStartSendChannel.clear();
    }
    for (auto& [id, channel] : channels) channel->Dispose();
}

IPEndPoint TService::ListenAddress() const { return acceptor ? acceptor->Local() : IPEndPoint{}; }

size_t TService::ChannelCount() const {
    std::lock_guard lock(m_Table->mutex);
    return m_Table->idChannels.size();
}

}  // namespace TavoBasic::Net
