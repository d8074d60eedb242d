// LanServer: listens for LAN connections on a port and delivers each connection's whole messages, in
// order, to handlers by 16-bit type, with connect, disconnect and error notices. Local (in-process)
// clients join it through LanClient::ConnectLocal.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/lan/LanMessage.h"

namespace platform::net {

struct LanServerCore;

// How many connections a server keeps. A connection the owner has not vouched for (see Vouch) may be
// closed to make room for a newer one, so a peer that opens connections and stays silent cannot fill
// the server; when every connection in the way is vouched for, the newcomer is closed instead.
struct LanServerLimits {
    int maxConnections = 32;  // the in-process client included
    int maxPerSource = 8;     // remote connections from one source address
};

// Thread contract: every handler runs on the server's own transport thread, one at a time. Send,
// IsConnected, RemoveConnection and the handler calls may come from any thread. Listen and Shutdown
// from the owner's thread (not from a handler).
class LanServer {
public:
    // Connection id of the in-process client; remote connections count up from 1.
    static constexpr int kLocalConnectionId = 0;
    // The default of LanServerLimits::maxConnections.
    static constexpr int kMaxConnections = 32;

    LanServer();
    ~LanServer();  // shuts down
    LanServer(const LanServer&) = delete;
    LanServer& operator=(const LanServer&) = delete;

    // Binds `bindAddress`:`port` (port 0 picks a free one, see Port()) and starts the transport thread.
    // Returns false (and logs why) when the address cannot be bound.
    bool Listen(int port, const std::string& bindAddress = "127.0.0.1");
    bool IsListening() const;
    int Port() const;

    // Takes effect for connections accepted afterwards.
    void SetLimits(const LanServerLimits& limits);
    LanServerLimits Limits() const;
    // The owner trusts this connection (it spoke the protocol): it is never closed to make room.
    void Vouch(int connectionId);
    // The source address of a remote connection ("" for the in-process one or an unknown id).
    std::string SourceAddress(int connectionId) const;

    void RegisterHandler(int16_t type, LanHandler handler);
    void UnregisterHandler(int16_t type);

    // `bytes` is one whole message, prefix included; only channel 0 exists. Returns false when the
    // connection is unknown, the channel is not 0 or the bytes are not one whole message.
    bool Send(int connectionId, int channel, std::span<const uint8_t> bytes);
    bool IsConnected(int connectionId) const;
    std::vector<int> Connections() const;
    // Closes one connection; its disconnect notice follows on the transport thread.
    void RemoveConnection(int connectionId);

    // Closes every connection without notices and stops the transport thread.
    void Shutdown();

    std::shared_ptr<LanServerCore> Core() const { return m_Core; }

private:
    std::shared_ptr<LanServerCore> m_Core;
};

}  // namespace platform::net
