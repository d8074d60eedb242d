// LanClient: a device's connection to the LAN host, speaking the framework's command format and
// handing each received message to the handler table as socket kind Game.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/net/lan/LanMessage.h"
#include "platform/net/lan/LanWriter.h"

namespace TavoBasic::Net {
class MPInfo;
}

namespace platform::net {
class LanClient;
class LanServer;
}  // namespace platform::net

namespace TavoFrameSync::Network {

class LanNetMgr;

// Handlers of the table run on the transport's thread; SendData may be called from any thread.
// Made idle, then told where to connect: the owner publishes it first, so that a connect notice that
// comes at once (and sends at once) already finds it.
class LanClient {
public:
    explicit LanClient(LanNetMgr* mgr);
    ~LanClient();
    LanClient(const LanClient&) = delete;
    LanClient& operator=(const LanClient&) = delete;

    // Connects to a host at `address`:`port`.
    void Connect(const std::string& address, int port);
    // Joins `localServer` in-process (the hosting device's own seat).
    void ConnectLocal(platform::net::LanServer& localServer);
    bool IsConnect() const;
    void OnReceiveData(const platform::net::LanMessage& message);
    // Sends one game message: length = dataSize + 14, type 10000, ids, nTime, nIndex, dataSize, body.
    void SendData(const TavoBasic::Net::MPInfo& info);
    void OnClose();

    LanNetMgr* m_mgr;
    std::shared_ptr<platform::net::LanClient> m_nc;

private:
    void RegisterHandlers();

    std::mutex m_WriterMutex;
    platform::net::LanWriter _writer;
    bool m_Closed = false;
};

}  // namespace TavoFrameSync::Network
