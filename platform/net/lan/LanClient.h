// LanClient: one connection to a LanServer, by address and port or in-process to a local server,
// delivering the server's whole messages by 16-bit type with connect, disconnect and error notices.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/net/lan/LanMessage.h"

namespace platform::net {

class LanServer;
struct LanClientCore;

// Thread contract: handlers run on the transport thread (the client's own for a remote connection,
// the server's for a local one). Send and IsConnected from any thread; Connect, ConnectLocal and
// Shutdown from the owner's thread (not from a handler). Register handlers before connecting, so the
// connect notice is not missed.
class LanClient {
public:
    // Error code of the notice raised when a connection attempt takes too long.
    static constexpr int kConnectTimeoutError = 110;

    LanClient();
    ~LanClient();  // shuts down
    LanClient(const LanClient&) = delete;
    LanClient& operator=(const LanClient&) = delete;

    // Starts connecting; the outcome arrives as a connect notice, or an error then a disconnect notice.
    void Connect(const std::string& address, int port);
    // Joins `server` in-process (connection id LanServer::kLocalConnectionId on both sides).
    // Returns false when the server is not listening or already has its local client.
    bool ConnectLocal(LanServer& server);
    bool IsConnected() const;
    bool IsLocal() const;

    void RegisterHandler(int16_t type, LanHandler handler);
    void UnregisterHandler(int16_t type);

    // `bytes` is one whole message, prefix included, on channel 0. False when not connected or malformed.
    bool Send(int channel, std::span<const uint8_t> bytes);

    // Ends the connection (the server sees a disconnect) and stops the transport thread, if it has one.
    void Shutdown();

private:
    std::shared_ptr<LanClientCore> m_Core;
};

}  // namespace platform::net
