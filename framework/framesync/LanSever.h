// LanSever: the hosting device's LAN server — the transport listening on a port, the frame-sync
// server logic fed by its notices, and the tick that drives that logic's clock and send queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "framework/framesync/ServerLogicMain.h"
#include "platform/net/lan/LanServer.h"

namespace TavoFrameSync::Network {

class LanNetMgr;

class LanSever : public Server::IServerHost {
public:
    // The host's tick: one queued message may leave per tick, and the tick also wakes exactly at
    // each frame slot, so frames leave on time with the queue drained far faster than it fills.
    static constexpr double kTickSeconds = 0.001;

    // Listens on `bindAddress`:`port` (port 0: any free port). With `selfTick` the host runs its own
    // tick thread; without, the owner calls OnUpdate (tests drive it by hand that way).
    LanSever(LanNetMgr* mgr, int port, const std::string& bindAddress = "127.0.0.1", bool selfTick = true,
             Server::ServerLogicMain::Clock clock = {}, const Server::HostSettings& settings = {},
             const platform::net::LanServerLimits& limits = {});
    ~LanSever() override;
    LanSever(const LanSever&) = delete;
    LanSever& operator=(const LanSever&) = delete;

    bool IsListening() const { return m_Server.IsListening(); }
    int Port() const { return m_Server.Port(); }
    bool SelfTicking() const { return m_TickThread.joinable(); }

    void OnConnect(const platform::net::LanMessage& message);
    void OnDisconnect(const platform::net::LanMessage& message);
    void OnReceiveData(const platform::net::LanMessage& message);
    void OnUpdate();
    void CloseConnect(int conn);
    void OnClose();

    platform::net::LanServer& Transport() { return m_Server; }
    Server::ServerLogicMain* Logic() const { return m_logicmain.get(); }

    // IServerHost
    bool IsConnected(int connectionId) const override;
    bool IsLocalConnection(int connectionId) const override;
    void Send(int connectionId, int channel, std::span<const uint8_t> bytes) override;
    void Close(int connectionId) override;
    void Vouch(int connectionId) override;

    // The last connection that connected.
    std::atomic<int> nc{-1};
    LanNetMgr* m_mgr;

private:
    void TickLoop();
    void StopTicking();

    platform::net::LanServer m_Server;
    std::unique_ptr<Server::ServerLogicMain> m_logicmain;
    Server::ServerLogicMain::Clock m_Clock;
    std::thread m_TickThread;
    std::mutex m_TickMutex;
    std::condition_variable m_TickWake;
    bool m_StopTicking = false;
    bool m_Closed = false;
};

}  // namespace TavoFrameSync::Network
