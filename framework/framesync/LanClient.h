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
class LanClient {
public:
    // Connects to a host at `address`:`port`.
    LanClient(LanNetMgr* mgr, const std::string& address, int port);
    // Joins `localServer` in-process (the hosting device's own seat).
    LanClient(LanNetMgr* mgr, platform::net::LanServer& localServer);
    ~LanClient();
    LanClient(const LanClient&) = delete;
    LanClient& operator=(const LanClient&) = delete;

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
