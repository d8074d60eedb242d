// LanClient: connecting by address (own transport thread) or in-process to a local LanServer.
#include "platform/net/lan/LanClient.h"

#include <chrono>
#include <string>

#include "platform/log/Log.h"
#include "platform/net/lan/LanCore.h"
#include "platform/net/lan/LanServer.h"

namespace platform::net {

namespace {
// One limit for name lookup and connecting together, not one for each.
constexpr auto kConnectTimeout = std::chrono::seconds(5);
}

// Builds a message with no payload and runs its handler directly on the calling thread.
void LanClientCore::Notice(int16_t type, int errorCode) {
    LanMessage message{LanServer::kLocalConnectionId, type, {}, errorCode};
    InvokeLanHandler(handlers, message);
}

void LanClientCore::DeliverFromServer(int16_t type, const std::vector<uint8_t>& payload) {
    if (!connected || shutDown) return;
    LanMessage message{LanServer::kLocalConnectionId, type, payload, 0};
    InvokeLanHandler(handlers, message);
}

// The exchange lets only the first caller through, so the handler hears of the loss once. After
// Shutdown has cleared `connected`, nothing is reported.
void LanClientCore::ServerGone() {
    if (!connected.exchange(false)) return;
    if (!shutDown) Notice(LanMsgType::Disconnect);
}

// The state lives in a shared core because work posted to I/O threads holds references to it and
// may outlast this object.
LanClient::LanClient() : m_Core(std::make_shared<LanClientCore>()) {}

LanClient::~LanClient() { Shutdown(); }

// Works once per client: a second call does nothing, even after a failed attempt, because `thread`
// stays set. The result arrives through the handlers, as Connect or as Error followed by
// Disconnect.
void LanClient::Connect(const std::string& address, int port) {
    if (m_Core->thread || m_Core->server || m_Core->shutDown) return;
    m_Core->thread = std::make_shared<LanIoThread>();
    auto core = m_Core;
    // Resolver, socket and timer are created on the I/O thread, where their callbacks also use
    // them. The captured `core` keeps them alive until the work has run.
    asio::post(core->thread->Io(), [core, address, port] {
        auto& io = core->thread->Io();
        auto fail = [core](std::error_code error) {
            if (core->shutDown) return;
            core->Notice(LanMsgType::Error, error.value());
            core->Notice(LanMsgType::Disconnect);
        };
        // Both ends are allowed, so 65535 passes and 65536 is reported as an invalid argument
        // without any lookup.
        if (port < 0 || port > 65535) return fail(std::make_error_code(std::errc::invalid_argument));
        core->resolver.emplace(io);
        core->connecting.emplace(io);
        core->connectTimer.emplace(io, kConnectTimeout);
        // On expiry, cancelling the resolver and closing the socket makes whichever step is
        // pending complete with an error, and that step's own handler then reports the failure.
        core->connectTimer->async_wait([core](const asio::error_code& error) {
            // Cancelling the timer also runs this handler, with an error set; only a real expiry
            // may go on to close the socket.
            if (error) return;
            asio::error_code ignored;
            if (core->resolver) core->resolver->cancel();
            if (core->connecting) core->connecting->close(ignored);
        });
        core->resolver->async_resolve(
            address, std::to_string(port), asio::ip::resolver_base::numeric_service,
            [core, fail](const asio::error_code& error, asio::ip::tcp::resolver::results_type results) {
                if (error || core->shutDown) {
                    core->connectTimer->cancel();
                    return fail(error ? error : asio::error::operation_aborted);
                }
                asio::async_connect(*core->connecting, results,
                                    [core, fail](const asio::error_code& error, const asio::ip::tcp::endpoint&) {
                                        // A socket closed by the timer reports only an aborted
                                        // operation, so the clock tells the cases apart. A refusal
                                        // after 1 second finds the expiry 4 seconds ahead and
                                        // keeps its own error; a failure at 5 seconds or later
                                        // becomes `kConnectTimeoutError`.
                                        bool timedOut = core->connectTimer->expiry() <= std::chrono::steady_clock::now();
                                        core->connectTimer->cancel();
                                        if (core->shutDown) return;
                                        if (error) {
                                            return fail(timedOut ? std::error_code(LanClient::kConnectTimeoutError,
                                                                                   std::generic_category())
                                                                 : error);
                                        }
                                        // The core owns the stream and the stream owns these
                                        // callbacks, so a strong reference here would form a cycle
                                        // and neither would be freed.
                                        std::weak_ptr<LanClientCore> weak = core;
                                        auto stream = std::make_shared<LanStream>(
                                            std::move(*core->connecting),
                                            [weak](int16_t type, std::span<const uint8_t> payload) {
                                                if (auto c = weak.lock()) {
                                                    LanMessage message{1, type, payload, 0};
                                                    InvokeLanHandler(c->handlers, message);
                                                }
                                            },
                                            [weak](std::error_code closeError) {
                                                auto c = weak.lock();
                                                // Whoever clears `connected` first decides. A close
                                                // caused by Shutdown finds it already false and
                                                // sends no notice, while a lost connection reports
                                                // any error and then Disconnect.
                                                if (!c || !c->connected.exchange(false)) return;
                                                if (closeError) c->Notice(LanMsgType::Error, closeError.value());
                                                c->Notice(LanMsgType::Disconnect);
                                            });
                                        core->connecting.reset();
                                        {
                                            // Send reads `stream` from the caller's thread, so the
                                            // pointer is only touched under the mutex.
                                            std::lock_guard lock(core->mutex);
                                            core->stream = stream;
                                        }
                                        // Set before Start, because the close callback stays
                                        // silent unless it finds `connected` true.
                                        core->connected = true;
                                        stream->Start();
                                        core->Notice(LanMsgType::Connect);
                                    });
            });
    });
}

// Joins a server in the same process without a socket. Returns false if this client was already
// used or shut down, or if the server is not listening or already has a local client.
bool LanClient::ConnectLocal(LanServer& server) {
    if (m_Core->thread || m_Core->server || m_Core->shutDown) return false;
    auto serverCore = server.Core();
    {
        // Checking and claiming the place happen under one lock, so two clients cannot both become
        // the local one.
        std::lock_guard lock(serverCore->mutex);
        if (!serverCore->listening || serverCore->localConnected) return false;
        serverCore->local = m_Core;
        serverCore->localConnected = true;
    }
    m_Core->server = serverCore;
    m_Core->connected = true;
    // Posted so that the handlers run on the server's I/O thread and not inside this call. The
    // server hears of the connection before the client does.
    asio::post(serverCore->thread->Io(), [serverCore, client = m_Core] {
        serverCore->Notice(LanServer::kLocalConnectionId, LanMsgType::Connect);
        // The client may have shut down between the post and this point.
        if (client->connected && !client->shutDown) client->Notice(LanMsgType::Connect);
    });
    return true;
}

bool LanClient::IsConnected() const { return m_Core->connected; }

// Shutdown leaves `server` set, so this still answers true afterwards; use IsConnected for the
// live state.
bool LanClient::IsLocal() const { return m_Core->server != nullptr; }

void LanClient::RegisterHandler(int16_t type, LanHandler handler) { m_Core->handlers.Register(type, std::move(handler)); }

void LanClient::UnregisterHandler(int16_t type) { m_Core->handlers.Unregister(type); }

// Takes one whole message, prefix included, on the reliable channel only. True means it was handed
// on, not that it has arrived.
bool LanClient::Send(int channel, std::span<const uint8_t> bytes) {
    if (channel != kLanChannelReliable || !IsWholeLanMessage(bytes) || !m_Core->connected) return false;
    if (auto server = m_Core->server) {
        // The type is stored low byte first: 0x2C, 0x01 gives 44 + 256 = 300, and 0xFF, 0xFF gives
        // -1.
        auto type = static_cast<int16_t>(bytes[2] | (bytes[3] << 8));
        // Copied because `bytes` belongs to the caller and may be gone when the posted work runs.
        std::vector<uint8_t> payload(bytes.begin() + kLanPrefixSize, bytes.end());
        // Posted, like the server's replies, so a sender holding its own locks cannot re-enter them.
        asio::post(server->thread->Io(), [server, type, payload = std::move(payload)] {
            if (type >= 0) server->DeliverFromLocal(type, payload);
        });
        return true;
    }
    // The pointer is copied under the lock and used outside it, so the stream lives through the
    // call even if Shutdown swaps it out meanwhile.
    std::shared_ptr<LanStream> stream;
    {
        std::lock_guard lock(m_Core->mutex);
        stream = m_Core->stream;
    }
    if (!stream) return false;
    stream->Send(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return true;
}

void LanClient::Shutdown() {
    // Makes a repeated call harmless, such as the destructor's after an explicit Shutdown.
    if (m_Core->shutDown.exchange(true)) return;
    // Cleared before the stream closes, so its close callback reports no Disconnect for a shutdown
    // the owner asked for.
    m_Core->connected = false;
    if (auto server = m_Core->server) {
        if (server->listening) asio::post(server->thread->Io(), [server] { server->LocalGone(); });
        return;
    }
    if (!m_Core->thread) return;
    auto core = m_Core;
    // These objects are used on the I/O thread, so they are closed there too. Any of them may be
    // unset, depending on how far Connect got.
    asio::post(core->thread->Io(), [core] {
        asio::error_code ignored;
        if (core->connectTimer) core->connectTimer->cancel();
        if (core->resolver) core->resolver->cancel();
        if (core->connecting) core->connecting->close(ignored);
        std::shared_ptr<LanStream> stream;
        {
            std::lock_guard lock(core->mutex);
            stream.swap(core->stream);
        }
        if (stream) stream->Close();
    });
    core->thread->Stop();
}

}  // namespace platform::net
