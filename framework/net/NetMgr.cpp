// The network manager and its thread.
#include "framework/net/NetMgr.h"

#include <chrono>

#include "framework/framesync/LanNetMgr.h"
#include "framework/net/OneThreadSynchronizationContext.h"
#include "framework/net/SingleSession.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

// The network thread starts in the constructor body, not in an initializer, because its first pass
// already uses m_service and m_lanmgr, which the initializer list has built by then.
NetMgr::NetMgr()
    : m_service(std::make_unique<TService>()),
      m_lanmgr(std::make_unique<TavoFrameSync::Network::LanNetMgr>(m_messageDispatch)) {
    NetThread = std::thread([this] { NetThreadUpdate(); });
}

NetMgr::~NetMgr() {
    // The thread has to be joined first: its loop uses m_service, which ClearAll disposes, and
    // m_lanmgr, which is reset last.
    OnCLose();
    ClearAll();
    m_lanmgr.reset();
}

// Each pass updates the service, then the sessions, then the LAN manager, and sleeps 20 ms, so
// there are at most about 50 passes a second.
void NetMgr::NetThreadUpdate() {
    while (m_Running.load()) {
        m_service->Update();
        // The shared pointers are copied so that OnUpdate runs without m_Mutex, which
        // OnErrorCallback takes itself. The copies also keep a session alive for this pass if
        // AddSession or ClearAll drops it from the map meanwhile.
        std::vector<std::shared_ptr<Session>> sessions;
        {
            std::lock_guard lock(m_Mutex);
            for (auto& [type, session] : m_sessions)
                if (session) sessions.push_back(session);
        }
        // An escaping exception would end the process (not just this thread); log it and keep ticking.
        for (auto& session : sessions) {
            try {
                session->OnUpdate();
            } catch (const std::exception& e) {
                XDebug::LogError(std::string("NetThreadUpdate:") + e.what(), LogHelper::Net);
            }
        }
        try {
            m_lanmgr->OnUpdate();
        } catch (const std::exception& e) {
            XDebug::LogError(std::string("NetThreadUpdate:") + e.what(), LogHelper::Net);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The flag is read only at the top of the loop, so join waits for the pass in progress, including
// its sleep. A second call finds nothing to join. Never call it from the network thread, which
// cannot join itself.
void NetMgr::OnCLose() {
    m_Running = false;
    if (NetThread.joinable()) NetThread.join();
}

void NetMgr::AddSession(enSocketType type, std::shared_ptr<Session> session) {
    if (!session) return;
    // The callback is attached before the session enters the map, so no error is missed once
    // others can reach it. The key, this, is what ClearAll uses to detach it.
    session->AddErrorCallback(this, [this](Session& s, int e) { OnErrorCallback(s, e); });
    std::lock_guard lock(m_Mutex);
    m_sessions[type] = std::move(session);
}

std::shared_ptr<Session> NetMgr::GetSession(enSocketType type) {
    std::lock_guard lock(m_Mutex);
    auto found = m_sessions.find(type);
    return found == m_sessions.end() ? nullptr : found->second;
}

void NetMgr::GoConnect(enSocketType type, std::function<void(int)> onresult) {
    auto session = GetSession(type);
    if (!session) {
        // With no session of this type the result callback runs at once, on the caller's thread,
        // with -100.
        if (onresult) onresult(-100);
        return;
    }
    session->GoConnect(std::move(onresult));
}

void NetMgr::SetSessionAddress(enSocketType type, const SessionAddress& data) {
    auto session = GetSession(type);
    if (!session) return;
    if (auto* single = dynamic_cast<SingleSession*>(session.get())) {
        if (auto* endPoint = std::get_if<IPEndPoint>(&data)) single->SetAddress(*endPoint);
        else if (auto* text = std::get_if<std::string>(&data)) single->SetAddress(*text);
        else single->SetAddress(IPEndPoint{});  // anything else counts as none
    } else if (auto* multi = dynamic_cast<MutilSession*>(session.get())) {
        // Unlike the single session, which falls back to an empty end point, a multi-gateway
        // session keeps its current addresses when the data holds another alternative.
        if (auto* info = std::get_if<MutilSession::AddressInfo>(&data)) multi->SetAddress(*info);
    }
}

bool NetMgr::IsSocketConnect(enSocketType type) {
    // Only the Game type is redirected to the LAN manager in Localnet mode; other types still ask
    // their own session.
    if (type == enSocketType::Game && m_NetType == NetType::Localnet) return m_lanmgr->IsConnect();
    auto session = GetSession(type);
    return session && session->IsConnect();
}

void NetMgr::CloseSocket(enSocketType type) {
    if (type == enSocketType::Game && m_NetType == NetType::Localnet) {
        m_lanmgr->Close();
        return;
    }
    if (auto session = GetSession(type)) session->Close();
}

void NetMgr::AddSocketErrorCallBack(const void* owner, SocketErrorCallback call) {
    std::lock_guard lock(m_Mutex);
    m_socketErrorCall.emplace_back(owner, std::move(call));
}

void NetMgr::RemoveSocketErrorCallBack(const void* owner) {
    std::lock_guard lock(m_Mutex);
    // An owner may have added several callbacks; all of them go.
    std::erase_if(m_socketErrorCall, [owner](const auto& entry) { return entry.first == owner; });
}

void NetMgr::OnErrorCallback(Session& session, int e) {
    std::vector<std::pair<const void*, SocketErrorCallback>> calls;
    {
        std::lock_guard lock(m_Mutex);
        // Calling from a copy lets a callback add or remove entries without meeting the held lock
        // or invalidating the loop. One removed during the loop still gets this error.
        calls = m_socketErrorCall;
    }
    for (auto& [owner, call] : calls)
        if (call) call(session.ScocketType, e);
}

void NetMgr::SendPacket(Packet& packet, int mainId, int subId, enSocketType type) {
    if (XDebug::Active(0x80000000u)) XDebug::LogWarning(StringFormat("mainId:{0} subid{1}", mainId, subId), 0x80000000u);
    int64_t size = 0;
    // The local keeps the buffer alive until SendPacketInner returns, since only a raw pointer is
    // passed on.
    auto bytes = packet.ByteArray(size);
    SendPacketInner(bytes ? bytes->data() : nullptr, bytes ? size : 0, mainId, subId, type);
}

void NetMgr::SendPacket(const std::vector<uint8_t>& bytes, int mainId, int subId, enSocketType type) {
    SendPacketInner(bytes.data(), static_cast<int64_t>(bytes.size()), mainId, subId, type);
}

void NetMgr::SendPacketInner(const uint8_t* data, int64_t size, int mainId, int subId, enSocketType type) {
    // In Localnet mode every type goes to the LAN manager, ahead of the CheckSendMessage filter
    // and the size check below.
    if (m_NetType == NetType::Localnet) {
        MPInfo info(data, size, mainId, subId, 0, 0, 0);
        m_lanmgr->SendData(info);
        return;
    }
    if (CheckSendMessage && !CheckSendMessage(type, mainId, subId)) return;
    if (size < 0 || (data == nullptr && size != 0)) {
        XDebug::LogError("dataSize!=0:" + std::to_string(size), LogHelper::Net);
        // The message still goes out, with an empty body: null data with size 12 is sent as 0
        // bytes. A size of -1 left as it is would become a huge size_t in the cast below.
        size = 0;
    }
    // The session sends under the manager's lock (sessions never call back into the manager from Send), so
    // the message needs neither a copy nor a reference count taken on the session.
    std::lock_guard lock(m_Mutex);
    auto found = m_sessions.find(type);
    if (found != m_sessions.end() && found->second) {
        if (XDebug::Active(LogHelper::Net))
            XDebug::Log(StringFormat("SendPacket: {0}: mainID: {1} | subId:{2}", SocketTypeName(type), mainId, subId),
                        LogHelper::Net);
        found->second->Send(OutMessage{mainId, subId, 0, data, static_cast<size_t>(size)});
        return;
    }
    if (XDebug::Active(LogHelper::Net)) XDebug::Log(std::string("No Conncting:") + SocketTypeName(type), LogHelper::Net);
}

void NetMgr::RegisterRequest(int mainId, int subId, enSocketType type, MessageCallback callBack) {
    m_messageDispatch.RegisterRequest(mainId, subId, type, std::move(callBack));
}

void NetMgr::UnRegisterRequest(int mainId, int subId, enSocketType type, const MessageCallback& callBack) {
    m_messageDispatch.UnRegisterRequest(mainId, subId, type, callBack);
}

void NetMgr::OnUpdate() { OneThreadSynchronizationContext::Instance().Update(); }

void NetMgr::ClearAll() {
    std::map<enSocketType, std::shared_ptr<Session>> sessions;
    {
        std::lock_guard lock(m_Mutex);
        // Swapping empties the map under the lock, so later lookups find no session while the old
        // ones are closed outside it. No null check is needed below, because AddSession refuses
        // null.
        sessions.swap(m_sessions);
        m_socketErrorCall.clear();
    }
    for (auto& [type, session] : sessions) {
        // Detached before Close, so that closing reports no error back to this manager.
        session->RemoveErrorCallback(this);
        session->Close();
        session->DropPending();
    }
    m_service->Dispose();
    m_messageDispatch.Clear();
}

}  // namespace TavoBasic::Net
