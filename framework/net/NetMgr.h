// NetMgr: the TCP framework's entry point for game code — sessions by socket kind, the handler table, the
// LAN manager and the network thread. Start here for networking.
//
//     NetMgr net;
//     auto session = std::make_shared<SingleSession>(enSocketType::Game, &net.Service(), &net.Dispatch(), 5.f);
//     net.AddSession(enSocketType::Game, session);
//     net.SetSessionAddress(enSocketType::Game, std::string("127.0.0.1:8300"));
//     net.RegisterRequest(200, 2, enSocketType::Game, [](const std::vector<uint8_t>& body) { ... });
//     net.GoConnect(enSocketType::Game, [](int code) { ... });
//     every frame: net.OnUpdate();   // handlers and callbacks run here, on the calling thread
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "framework/message/IMessageDispatch.h"
#include "framework/message/MessageDispatchCenter.h"
#include "framework/message/Packet.h"
#include "framework/net/MutilSession.h"
#include "framework/net/Session.h"
#include "framework/net/SpinLock.h"
#include "framework/net/TService.h"

namespace TavoFrameSync::Network {
class LanNetMgr;
}

namespace TavoBasic::Net {

enum class NetType { Localnet = 0, Network = 1 };

class NetMgr {
public:
    using SocketErrorCallback = std::function<void(enSocketType type, int code)>;
    // What SetSessionAddress hands a session: an end point or "host:port" for a SingleSession, an address
    // list with send count for a MutilSession.
    using SessionAddress = std::variant<IPEndPoint, std::string, MutilSession::AddressInfo>;

    // Starts the network thread (every 20 ms: pending sends, session timers, the LAN manager).
    NetMgr();
    ~NetMgr();
    NetMgr(const NetMgr&) = delete;
    NetMgr& operator=(const NetMgr&) = delete;

    void AddSession(enSocketType type, std::shared_ptr<Session> session);
    std::shared_ptr<Session> GetSession(enSocketType type);
    // -100 at once when no session of that kind exists.
    void GoConnect(enSocketType type, std::function<void(int)> onresult);
    void SetSessionAddress(enSocketType type, const SessionAddress& data);
    bool IsSocketConnect(enSocketType type);
    void CloseSocket(enSocketType type);

    // Returns nothing; remove by the same owner pointer.
    void AddSocketErrorCallBack(const void* owner, SocketErrorCallback call);
    void RemoveSocketErrorCallBack(const void* owner);

    void SendPacket(Packet& packet, int mainId, int subId, enSocketType type);
    void SendPacket(const std::vector<uint8_t>& bytes, int mainId, int subId, enSocketType type);
    void SendPacketInner(const uint8_t* data, int64_t size, int mainId, int subId, enSocketType type);

    void RegisterRequest(int mainId, int subId, enSocketType type, MessageCallback callBack);
    void UnRegisterRequest(int mainId, int subId, enSocketType type, const MessageCallback& callBack);

    // Main thread, every frame: delivers queued messages, errors and connect results.
    void OnUpdate();
    void ClearAll();
    // Stops the network thread (idempotent; the destructor calls it).
    void OnCLose();

    // A send is dropped when this returns false for (socket kind, main id, sub id).
    std::function<bool(enSocketType, int, int)> CheckSendMessage;

    TService& Service() { return *m_service; }
    MessageDispatchCenter& Dispatch() { return m_messageDispatch; }
    TavoFrameSync::Network::LanNetMgr& LanMgr() { return *m_lanmgr; }
    NetType GetNetType() const { return m_NetType.load(); }
    // Not switched by anything in the framework; a build or tool that plays over the LAN sets it.
    void SetNetType(NetType type) { m_NetType = type; }

private:
    void OnErrorCallback(Session& session, int e);
    void NetThreadUpdate();

    // Guards m_sessions and m_socketErrorCall. A spin lock: SendPacket takes it for every message, the
    // network thread once a tick.
    SpinLock m_Mutex;
    std::map<enSocketType, std::shared_ptr<Session>> m_sessions;
    std::unique_ptr<TService> m_service;
    MessageDispatchCenter m_messageDispatch;
    std::unique_ptr<TavoFrameSync::Network::LanNetMgr> m_lanmgr;
    std::vector<std::pair<const void*, SocketErrorCallback>> m_socketErrorCall;
    std::atomic<NetType> m_NetType{NetType::Network};
    std::atomic<bool> m_Running{true};
    std::thread NetThread;
};

}  // namespace TavoBasic::Net
