// LanNetMgr: the LAN mode's entry point — discovery, the hosting device's LanSever and the LanClient
// through which every device (the host included) plays. Start here for the LAN frame sync.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/framesync/ServerLogicMain.h"
#include "platform/net/lan/LanServer.h"

namespace TavoBasic::Net {
class IMessageDispatch;
class MPInfo;
}  // namespace TavoBasic::Net

namespace platform::net {
class LanDiscovery;
}  // namespace platform::net

namespace TavoFrameSync::Network {

class LanClient;
class LanSever;

// Thread contract: CreatHost, CreatClientDiscovery, CreatClient and Close are called from one thread
// (the game's); OnUpdate from the network thread; SendData and IsConnect from either. Handlers of the
// table run on the LAN transport's thread, as they are delivered. The table must outlive this manager.
class LanNetMgr {
public:
    static constexpr int PORT = 7777;
    static constexpr int16_t DATAMSG = 10000;

    explicit LanNetMgr(TavoBasic::Net::IMessageDispatch& messageDispatch);
    ~LanNetMgr();
    LanNetMgr(const LanNetMgr&) = delete;
    LanNetMgr& operator=(const LanNetMgr&) = delete;

    // Broadcasts `broadcastData`, hosts on PORT (or the settings below) and joins in-process.
    // False (logged) when the host cannot listen or broadcast; nothing is left running then.
    bool CreatHost(const std::string& broadcastData);
    // (Re)starts listening for hosts' broadcasts; ServerRooms() fills as they arrive.
    void CreatClientDiscovery();
    // Joins the host at `address` ("a.b.c.d", optionally ":port"; the port defaults to PORT).
    void CreatClient(const std::string& address);
    void SendData(const TavoBasic::Net::MPInfo& info);
    bool IsConnect() const;
    void Close();
    // Network thread, every tick: reports a change in the set of discovered hosts.
    void OnUpdate();

    void OnClientConnect();
    void OnClientDisconnect();

    // Sender address -> broadcast text of every host heard lately (discovery forgets hosts gone quiet).
    std::map<std::string, std::string> ServerRooms() const;
    // The same hosts with the port they host on (0 when a host's broadcasts do not say).
    struct ServerRoom {
        std::string text;
        int port = 0;
    };
    std::map<std::string, ServerRoom> ServerRoomList() const;
    // Whether discovery is listening or broadcasting (false when its address could not be bound).
    bool IsDiscovering() const;

    std::function<void(int)> OnConnectCall;
    std::function<void()> OnServerRoomChange;
    // While hosting: a connection reached or left the host (transport thread). Set before CreatHost.
    std::function<void(int connectionId)> OnHostConnect;
    std::function<void(int connectionId)> OnHostDisconnect;

    // Settings (loopback by default, so nothing leaves the machine unless asked to).
    std::string BindAddress = "127.0.0.1";
    int HostPort = PORT;
    std::string BroadcastAddress = "127.255.255.255";
    int BroadcastPort = 47777;
    // Where a listening device binds: the broadcast address hears exactly what is sent to it.
    std::string DiscoveryListenAddress = "127.255.255.255";
    int BroadcastIntervalMs = 1000;
    // Whether CreatHost also connects the in-process client (a dedicated host plays no chair).
    bool HostJoinsLocally = true;
    // The host's rules for chairs (players to wait for, time limits) and its connection limits.
    Server::HostSettings HostRules;
    platform::net::LanServerLimits HostLimits;
    // The game time of the host's frame clock (the steady clock when empty); with HostTicksItself
    // false, OnUpdate drives the host, so a test can run a match on a simulated clock.
    Server::ServerLogicMain::Clock HostClock;
    bool HostTicksItself = true;
    // What a listening device keeps: at most this many hosts, each forgotten after this much silence.
    std::size_t DiscoveryMaxHosts = 64;
    int DiscoveryForgetMs = 10000;

    TavoBasic::Net::IMessageDispatch& MessageDispatcher() const { return m_messageDispatch; }
    // The host, while this device hosts (for tools and tests); null otherwise.
    std::shared_ptr<LanSever> Sever() const;
    std::shared_ptr<LanClient> Client() const;
    // Port the host really listens on (differs from HostPort when that was 0).
    int ListeningPort() const;

private:
    TavoBasic::Net::IMessageDispatch& m_messageDispatch;
    mutable std::mutex m_Mutex;  // guards the three owners below against the network thread
    std::shared_ptr<LanClient> _client;
    std::shared_ptr<LanSever> _sever;
    std::unique_ptr<platform::net::LanDiscovery> m_discovery;
    std::size_t _discoverycount = 0;
};

}  // namespace TavoFrameSync::Network
