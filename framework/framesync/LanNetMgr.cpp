// LanNetMgr: the three roles (idle, host, client) and the discovery polling of the network thread.
#include "framework/framesync/LanNetMgr.h"

#include "framework/framesync/LanClient.h"
#include "framework/framesync/LanSever.h"
#include "framework/message/IMessageDispatch.h"
#include "framework/message/MPInfo.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"
#include "platform/net/lan/LanDiscovery.h"

namespace TavoFrameSync::Network {

using TavoBasic::LogHelper;
using TavoBasic::XDebug;

// Switches the device between idle, host and client and keeps the current connection objects.
// CreatHost opens a LanSever and advertises it through m_discovery; CreatClientDiscovery listens
// for such broadcasts, which OnUpdate announces through OnServerRoomChange; CreatClient joins a
// host. m_Mutex guards _sever, _client and the count of broadcasts heard. Close and CreatClient
// shut old connections down after releasing it, since their handlers may come back into the
// manager.
LanNetMgr::LanNetMgr(TavoBasic::Net::IMessageDispatch& messageDispatch)
    : m_messageDispatch(messageDispatch), m_discovery(std::make_unique<platform::net::LanDiscovery>()) {}

LanNetMgr::~LanNetMgr() { Close(); }

namespace {
// Reads the manager's fields anew at each start, so a changed field counts from the next start of
// discovery.
platform::net::LanDiscoverySettings DiscoverySettings(const LanNetMgr& mgr) {
    platform::net::LanDiscoverySettings s;
    s.broadcastAddress = mgr.BroadcastAddress;
    s.broadcastPort = mgr.BroadcastPort;
    s.listenAddress = mgr.DiscoveryListenAddress;
    s.sendFromAddress = mgr.BindAddress;
    s.broadcastInterval = std::chrono::milliseconds(mgr.BroadcastIntervalMs);
    s.maxHosts = mgr.DiscoveryMaxHosts;
    s.forgetAfter = std::chrono::milliseconds(mgr.DiscoveryForgetMs);
    return s;
}
}  // namespace

bool LanNetMgr::CreatHost(const std::string& broadcastData) {
    // Gives up the old role, its port included, before the new sever tries to listen. It takes
    // m_Mutex itself, so it comes before the lock.
    Close();
    auto sever = std::make_shared<LanSever>(this, HostPort, BindAddress, HostTicksItself, HostClock, HostRules, HostLimits);
    if (!sever->IsListening()) {
        XDebug::LogError("LAN host: cannot listen on " + BindAddress + ":" + std::to_string(HostPort), LogHelper::Net);
        return false;
    }
    std::lock_guard lock(m_Mutex);
    // Broadcasts leave from the game port, so that listeners learn where to connect.
    auto settings = DiscoverySettings(*this);
    settings.advertisedPort = sever->Port();
    if (!m_discovery->Initialize(settings)) {
        sever->OnClose();
        return false;
    }
    m_discovery->SetBroadcastData(broadcastData);
    if (!m_discovery->StartAsServer()) {
        sever->OnClose();
        return false;
    }
    // Published once listening and broadcasting both work; the failed paths above close the local
    // sever and leave _sever as it was.
    _sever = sever;
    if (HostJoinsLocally) {
        _client = std::make_shared<LanClient>(this);
        _client->ConnectLocal(_sever->Transport());
    }
    return true;
}

void LanNetMgr::CreatClientDiscovery() {
    std::lock_guard lock(m_Mutex);
    if (m_discovery->IsRunning()) {
        m_discovery->StopBroadcast();
        _discoverycount = 0;
    }
    if (m_discovery->Initialize(DiscoverySettings(*this))) m_discovery->StartAsClient();
}

void LanNetMgr::CreatClient(const std::string& address) {
    std::string host = address;
    int port = PORT;
    // "a.b.c.d:port" names another port; a bare address means the standard one.
    if (auto colon = address.rfind(':'); colon != std::string::npos && address.find(':') == colon) {
        host = address.substr(0, colon);
        try {
            port = std::stoi(address.substr(colon + 1));
        } catch (...) {
            // stoi throws on text that is no number or out of range; -1 keeps PORT from being
            // tried in its place.
            port = -1;
        }
    }
    auto client = std::make_shared<LanClient>(this);
    std::shared_ptr<LanClient> old;
    {
        std::lock_guard lock(m_Mutex);
        old = std::move(_client);
        _client = client;
    }
    // Outside the lock, for the old client's handlers may be waiting for m_Mutex in Client().
    if (old) old->OnClose();
    // Connected only once published: the connect notice may come before Connect returns, and what its
    // handler sends goes through this manager's client.
    client->Connect(host, port);
}

void LanNetMgr::SendData(const TavoBasic::Net::MPInfo& info) {
    // The shared pointer keeps the client alive through the send even if another thread replaces
    // it meanwhile. Without a client the message is dropped.
    if (auto client = Client()) client->SendData(info);
}

bool LanNetMgr::IsConnect() const {
    auto client = Client();
    return client && client->IsConnect();
}

void LanNetMgr::Close() {
    std::shared_ptr<LanSever> sever;
    std::shared_ptr<LanClient> client;
    {
        std::lock_guard lock(m_Mutex);
        // Moving the pointers out leaves both members empty, so a second Close, such as the
        // destructor's, finds no connection to close.
        sever = std::move(_sever);
        client = std::move(_client);
        if (m_discovery->IsRunning()) {
            m_discovery->StopBroadcast();
            _discoverycount = 0;
        }
    }
    // Outside the lock: closing joins transport threads whose handlers may call back into this manager.
    if (sever) sever->OnClose();
    if (client) client->OnClose();
}

void LanNetMgr::OnUpdate() {
    std::function<void()> changed;
    {
        std::lock_guard lock(m_Mutex);
        if (_sever) {
            // A host normally ticks itself (finer than this thread's 20 ms); one built without its
            // own tick is driven from here.
            if (!_sever->SelfTicking()) _sever->OnUpdate();
            return;
        }
        if (m_discovery->IsRunning()) {
            std::size_t heard = m_discovery->BroadcastCount();
            // Several broadcasts between two updates cause one call: going from 3 to 5 heard, the
            // count becomes 5 and changed is set once.
            if (heard != _discoverycount) {
                _discoverycount = heard;
                // Copied here and called after the unlock, so that the callback may use methods
                // that lock, such as CreatClient.
                changed = OnServerRoomChange;
            }
        }
    }
    if (changed) changed();
}

void LanNetMgr::OnClientConnect() {
    // 1 means connected, 0 disconnected; LanClient's handlers call both notices on the transport's
    // thread.
    if (OnConnectCall) OnConnectCall(1);
}

void LanNetMgr::OnClientDisconnect() {
    if (OnConnectCall) OnConnectCall(0);
}

std::map<std::string, std::string> LanNetMgr::ServerRooms() const {
    std::map<std::string, std::string> rooms;
    for (const auto& [address, result] : m_discovery->BroadcastsReceived()) rooms[address] = result.data;
    return rooms;
}

std::map<std::string, LanNetMgr::ServerRoom> LanNetMgr::ServerRoomList() const {
    std::map<std::string, ServerRoom> rooms;
    // Hosts broadcast from their game port, so fromPort is the port to put after the address for
    // CreatClient.
    for (const auto& [address, result] : m_discovery->BroadcastsReceived()) rooms[address] = {result.data, result.fromPort};
    return rooms;
}

bool LanNetMgr::IsDiscovering() const {
    std::lock_guard lock(m_Mutex);
    return m_discovery->IsRunning();
}

std::shared_ptr<LanSever> LanNetMgr::Sever() const {
    std::lock_guard lock(m_Mutex);
    return _sever;
}

std::shared_ptr<LanClient> LanNetMgr::Client() const {
    std::lock_guard lock(m_Mutex);
    return _client;
}

int LanNetMgr::ListeningPort() const {
    auto sever = Sever();
    return sever ? sever->Port() : 0;
}

}  // namespace TavoFrameSync::Network
