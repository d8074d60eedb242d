// LanServer: accepting, per-connection streams, the in-process link and the notices.
#include "platform/net/lan/LanServer.h"

#include <string>

#include "platform/log/Log.h"
#include "platform/net/lan/LanCore.h"

namespace platform::net {

// Serves TCP connections and one in-process client under connection ids, and passes their messages
// and notices to a single handler table. Listen creates the transport thread; accepting and
// handler calls happen there, while the public methods lock the core's mutex or post work to that
// thread. Accept keeps one accept pending by calling itself again from its completion handler,
// once the limits have been applied to the newcomer. Remote connections leave the map through
// their stream's close callback, through eviction or in Shutdown.
void LanServerCore::Accept() {
    acceptor->async_accept([self = shared_from_this()](const asio::error_code& error, asio::ip::tcp::socket socket) {
        // An accept that completed just before Shutdown closed the acceptor: nobody will serve it.
        if (!self->listening) {
            asio::error_code ignored;
            socket.close(ignored);
            return;
        }
        if (error) {
            // One failed accept must not end listening, so anything but a cancelled accept arms
            // the next.
            if (error != asio::error::operation_aborted && self->listening) self->Accept();
            return;
        }
        int id = 0;
        std::shared_ptr<LanStream> stream;
        std::shared_ptr<LanStream> evicted;
        {
            std::lock_guard lock(self->mutex);
            asio::error_code ignored;
            // The address without its port, so that all connections from one host count together.
            const std::string source = socket.remote_endpoint(ignored).address().to_string();
            // Making room and checking for it happen under one lock, so the counts cannot change
            // in between.
            evicted = self->MakeRoomLocked(source);
            if (!self->HasRoomLocked(source)) {
                socket.close(ignored);
            } else {
                id = self->nextId++;
                // The core owns the stream and the stream owns these callbacks; a shared pointer
                // here would keep both alive forever.
                std::weak_ptr<LanServerCore> weak = self;
                stream = std::make_shared<LanStream>(
                    std::move(socket),
                    [weak, id](int16_t type, std::span<const uint8_t> payload) {
                        if (auto core = weak.lock()) {
                            LanMessage message{id, type, payload, 0};
                            InvokeLanHandler(core->handlers, message);
                        }
                    },
                    [weak, id](std::error_code closeError) {
                        auto core = weak.lock();
                        if (!core) return;
                        {
                            std::lock_guard lock(core->mutex);
                            // Erased before the notices, so a handler that asks IsConnected
                            // already gets false. For an evicted connection the entry is gone and
                            // this does nothing.
                            core->remotes.erase(id);
                        }
                        if (closeError) core->Notice(id, LanMsgType::Error, closeError.value());
                        core->Notice(id, LanMsgType::Disconnect);
                    });
                // Listed before the connect notice below, so its handler can already send to this
                // id.
                self->remotes[id] = {stream, source, false};
            }
        }
        // Its disconnect notice follows as for any other close.
        if (evicted) evicted->Disconnect();
        if (stream) {
            stream->Start();
            self->Notice(id, LanMsgType::Connect);
        }
        self->Accept();
    });
}

int LanServerCore::CountLocked(const std::string& source) const {
    int n = 0;
    for (const auto& [id, remote] : remotes) n += remote.source == source;
    return n;
}

// The local client takes a place in the total but belongs to no source. With maxConnections 8,
// seven remotes and the local client leave no room.
bool LanServerCore::HasRoomLocked(const std::string& source) const {
    const int total = static_cast<int>(remotes.size()) + (localConnected ? 1 : 0);
    return total < limits.maxConnections && CountLocked(source) < limits.maxPerSource;
}

// Null means either that there is room already or that none can be made, so Accept checks
// HasRoomLocked again afterwards.
std::shared_ptr<LanStream> LanServerCore::MakeRoomLocked(const std::string& source) {
    if (HasRoomLocked(source)) return nullptr;
    // The oldest connection nobody vouched for goes: from this source when the source is at its
    // limit, from anywhere when only the server is; and only when that really makes room.
    const int total = static_cast<int>(remotes.size()) + (localConnected ? 1 : 0);
    const int fromSource = CountLocked(source);
    const bool sourceFull = fromSource >= limits.maxPerSource;
    for (auto it = remotes.begin(); it != remotes.end(); ++it) {
        const bool same = it->second.source == source;
        if (it->second.vouched || (sourceFull && !same)) continue;
        // Dropping one may not be enough once SetLimits has lowered a limit: with 6 connected and
        // a new maximum of 4, 6 - 1 is still too many, so nobody is dropped and the newcomer is
        // refused.
        if (total - 1 >= limits.maxConnections || fromSource - (same ? 1 : 0) >= limits.maxPerSource) return nullptr;
        auto stream = it->second.stream;
        // Forgotten now, so the counts are right at once; the stream's close raises the notice.
        remotes.erase(it);
        return stream;
    }
    return nullptr;
}

// Call without holding the mutex: handlers may use Send or IsConnected, which lock it.
void LanServerCore::Notice(int connectionId, int16_t type, int errorCode) {
    LanMessage message{connectionId, type, {}, errorCode};
    InvokeLanHandler(handlers, message);
}

void LanServerCore::DeliverFromLocal(int16_t type, const std::vector<uint8_t>& payload) {
    {
        std::lock_guard lock(mutex);
        // Drops a message that was still queued when the link ended, so none follows the
        // disconnect notice.
        if (!localConnected) return;
    }
    LanMessage message{LanServer::kLocalConnectionId, type, payload, 0};
    InvokeLanHandler(handlers, message);
}

void LanServerCore::LocalGone() {
    {
        std::lock_guard lock(mutex);
        // Whichever side ends the link first clears the flag, so a second call raises no second
        // notice.
        if (!localConnected) return;
        localConnected = false;
        local.reset();
    }
    Notice(LanServer::kLocalConnectionId, LanMsgType::Disconnect);
}

LanServer::LanServer() : m_Core(std::make_shared<LanServerCore>()) {}

// The pending accept holds a reference to the core, so releasing m_Core alone would not end it.
LanServer::~LanServer() { Shutdown(); }

bool LanServer::Listen(int port, const std::string& bindAddress) {
    if (m_Core->listening) return false;
    asio::error_code error;
    auto address = asio::ip::make_address(bindAddress, error);
    if (error || port < 0 || port > 65535) {
        Log::Error("LAN server: cannot listen on " + bindAddress + ":" + std::to_string(port) + ": bad address");
        return false;
    }
    // Thread and acceptor stay local until all steps succeed, so a failure leaves the core as it
    // was. The acceptor is declared second and so destroyed first, before the io_context it uses.
    auto thread = std::make_shared<LanIoThread>();
    asio::ip::tcp::acceptor acceptor(thread->Io());
    asio::ip::tcp::endpoint endpoint(address, static_cast<uint16_t>(port));
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        Log::Error("LAN server: cannot listen on " + bindAddress + ":" + std::to_string(port) + ": " + error.message());
        return false;
    }
    // Read back from the socket, because port 0 asks the system to choose one.
    m_Core->port = acceptor.local_endpoint().port();
    m_Core->acceptor.emplace(std::move(acceptor));
    m_Core->thread = thread;
    // Must be set before Accept is posted, since its completion handler closes the new socket when
    // this is false.
    m_Core->listening = true;
    asio::post(thread->Io(), [core = m_Core] { core->Accept(); });
    return true;
}

bool LanServer::IsListening() const { return m_Core->listening; }

int LanServer::Port() const { return m_Core->port; }

void LanServer::RegisterHandler(int16_t type, LanHandler handler) { m_Core->handlers.Register(type, std::move(handler)); }

void LanServer::UnregisterHandler(int16_t type) { m_Core->handlers.Unregister(type); }

bool LanServer::Send(int connectionId, int channel, std::span<const uint8_t> bytes) {
    if (channel != kLanChannelReliable || !IsWholeLanMessage(bytes) || !m_Core->listening) return false;
    std::lock_guard lock(m_Core->mutex);
    if (connectionId == kLocalConnectionId) {
        auto client = m_Core->local.lock();
        if (!m_Core->localConnected || !client) return false;
        // The type is little-endian: bytes 0x05 0x01 give 0x0105, or 261.
        auto type = static_cast<int16_t>(bytes[2] | (bytes[3] << 8));
        std::vector<uint8_t> payload(bytes.begin() + kLanPrefixSize, bytes.end());
        // Always posted, never called through: the sender may hold locks its own handlers take.
        asio::post(m_Core->thread->Io(), [client, type, payload = std::move(payload)] {
            client->DeliverFromServer(type, payload);
        });
        return true;
    }
    auto it = m_Core->remotes.find(connectionId);
    if (it == m_Core->remotes.end()) return false;
    // Copied, as the caller's span need not outlive this call. True means the stream was given the
    // message, not that the peer received it.
    it->second.stream->Send(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return true;
}

bool LanServer::IsConnected(int connectionId) const {
    std::lock_guard lock(m_Core->mutex);
    if (connectionId == kLocalConnectionId) return m_Core->localConnected;
    return m_Core->remotes.count(connectionId) != 0;
}

std::vector<int> LanServer::Connections() const {
    std::lock_guard lock(m_Core->mutex);
    std::vector<int> ids;
    if (m_Core->localConnected) ids.push_back(kLocalConnectionId);
    for (const auto& [id, remote] : m_Core->remotes) ids.push_back(id);
    return ids;
}

void LanServer::RemoveConnection(int connectionId) {
    std::lock_guard lock(m_Core->mutex);
    if (connectionId == kLocalConnectionId) {
        if (auto client = m_Core->local.lock(); client && m_Core->localConnected) {
            // Posted because LocalGone locks the mutex held here. The server's handlers hear of
            // the disconnect before the client is told.
            asio::post(m_Core->thread->Io(), [core = m_Core, client] {
                core->LocalGone();
                client->ServerGone();
            });
        }
        return;
    }
    auto it = m_Core->remotes.find(connectionId);
    // The entry stays until the stream's close callback erases it. That callback takes this same
    // mutex, so Disconnect must not run it before returning.
    if (it != m_Core->remotes.end()) it->second.stream->Disconnect();
}

// Applies to later accepts; nobody already connected is dropped.
void LanServer::SetLimits(const LanServerLimits& limits) {
    std::lock_guard lock(m_Core->mutex);
    m_Core->limits = limits;
}

LanServerLimits LanServer::Limits() const {
    std::lock_guard lock(m_Core->mutex);
    return m_Core->limits;
}

// Exempts the connection from eviction in MakeRoomLocked, though it still counts towards both
// limits.
void LanServer::Vouch(int connectionId) {
    std::lock_guard lock(m_Core->mutex);
    if (auto it = m_Core->remotes.find(connectionId); it != m_Core->remotes.end()) it->second.vouched = true;
}

std::string LanServer::SourceAddress(int connectionId) const {
    std::lock_guard lock(m_Core->mutex);
    auto it = m_Core->remotes.find(connectionId);
    return it == m_Core->remotes.end() ? std::string() : it->second.source;
}

void LanServer::Shutdown() {
    // The exchange lets one call through, and none before a successful Listen, so core->thread is
    // set below.
    if (!m_Core->listening.exchange(false)) return;
    auto core = m_Core;
    asio::post(core->thread->Io(), [core] {
        asio::error_code ignored;
        core->acceptor->close(ignored);
        std::map<int, LanServerCore::Remote> remotes;
        std::shared_ptr<LanClientCore> client;
        {
            std::lock_guard lock(core->mutex);
            // Taken out under the lock but closed after it, because the close callbacks lock the
            // mutex too.
            remotes.swap(core->remotes);
            client = core->local.lock();
            core->local.reset();
            core->localConnected = false;
        }
        for (auto& [id, remote] : remotes) remote.stream->Close();
        if (client) client->ServerGone();
    });
    // Comes after the post, so the closing work is already queued and runs before the thread ends.
    core->thread->Stop();
}

}  // namespace platform::net
