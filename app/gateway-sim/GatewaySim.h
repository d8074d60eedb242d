// GatewaySim: local gateways speaking the gateway protocol in front of an echo game server, with fault
// options for testing clients. Loopback only. Used by the gateway-sim tool, the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/net/NetworkHelper.h"

namespace TavoBasic::Net {
class AChannel;
class TService;
}

namespace salon::tools {

struct GatewaySimOptions {
    std::vector<std::string> listen;  // "HOST:PORT" per gateway (port 0: any free port)
    // Plain servers instead of gateways: no bind or registration, heartbeats 400/1 answered, each connection
    // its own client (what a SingleSession talks to).
    bool plain = false;
    double noHeartbeatAfter = -1;  // seconds after start; -1: always answer
    double closeAfter = -1;        // seconds after start, the first gateway closes its connections
    int closeReason = 0;           // CloseConnectReason sent with that close
    int refuseBind = 0;            // non-zero: the bind result carries this error
    int dropEvery = 0;             // drop every K-th game message sent on a connection
    int delayMs = 0;               // delay every game message sent to a client
    double detectEvery = 1.0;      // seconds between detection probes on registered connections
};

struct GatewaySimStats {
    uint64_t accepted = 0;
    uint64_t registered = 0;
    uint64_t gameReceived = 0;   // client copies, duplicates included
    uint64_t gameUnique = 0;     // after the server's duplicate filter
    uint64_t gameSent = 0;       // copies sent to clients
    uint64_t heartbeats = 0;
    uint64_t detectReplies = 0;
    uint64_t closesSent = 0;
};

class GatewaySim {
public:
    GatewaySim();
    ~GatewaySim();

    // Binds every address (refusing anything but loopback). False with `error` set on failure.
    bool Start(const GatewaySimOptions& options, std::string& error);
    void Stop();
    // The bound address of each gateway, in the order given.
    std::vector<TavoBasic::Net::IPEndPoint> Addresses() const;
    // Simulates losing gateway `index`: stops listening and drops its connections without a close message.
    void KillGateway(size_t index);
    GatewaySimStats Stats() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_Impl;
};

}  // namespace salon::tools
