// LanSever: wiring the transport's notices to the server logic, and the host's tick thread.
#include "framework/framesync/LanSever.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "framework/framesync/LanNetMgr.h"

namespace TavoFrameSync::Network {

namespace {
// Joins a transport server to the frame-sync logic. Connect, disconnect and data notices pass from
// the transport's handlers into the logic, and the logic answers through the IServerHost methods,
// which act on that same transport. Time reaches the logic through OnUpdate, called by the tick
// thread or by the owner. Closing stops the tick first, then detaches the handlers, and only then
// closes the logic and the transport.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

LanSever::LanSever(LanNetMgr* mgr, int port, const std::string& bindAddress, bool selfTick, Server::ServerLogicMain::Clock clock,
                   const Server::HostSettings& settings, const platform::net::LanServerLimits& limits)
    : m_mgr(mgr), m_Clock(clock ? std::move(clock) : Server::ServerLogicMain::Clock(SteadySeconds)) {
    // Built before the handlers and the tick thread, since both call into it without a null check.
    m_logicmain = std::make_unique<Server::ServerLogicMain>(*this, m_Clock, settings);
    m_Server.SetLimits(limits);
    m_Server.RegisterHandler(platform::net::LanMsgType::Connect, [this](const platform::net::LanMessage& m) { OnConnect(m); });
    m_Server.RegisterHandler(platform::net::LanMsgType::Disconnect, [this](const platform::net::LanMessage& m) { OnDisconnect(m); });
    m_Server.RegisterHandler(LanNetMgr::DATAMSG, [this](const platform::net::LanMessage& m) { OnReceiveData(m); });
    // On failure no tick thread starts; callers learn of it from IsListening.
    if (!m_Server.Listen(port, bindAddress)) return;
    if (selfTick) m_TickThread = std::thread([this] { TickLoop(); });
}

LanSever::~LanSever() { OnClose(); }

void LanSever::OnConnect(const platform::net::LanMessage& message) {
    m_logicmain->OnConnect(message);
    nc = message.connectionId;
    if (m_mgr && m_mgr->OnHostConnect) m_mgr->OnHostConnect(message.connectionId);
}

void LanSever::OnDisconnect(const platform::net::LanMessage& message) {
    m_logicmain->OnDisconnect(message);
    if (m_mgr && m_mgr->OnHostDisconnect) m_mgr->OnHostDisconnect(message.connectionId);
}

void LanSever::OnReceiveData(const platform::net::LanMessage& message) { m_logicmain->OnReceiveData(message); }

void LanSever::OnUpdate() { m_logicmain->OnUpdate(); }

void LanSever::CloseConnect(int conn) { m_Server.RemoveConnection(conn); }

bool LanSever::IsConnected(int connectionId) const { return m_Server.IsConnected(connectionId); }

bool LanSever::IsLocalConnection(int connectionId) const {
    return connectionId == platform::net::LanServer::kLocalConnectionId && m_Server.IsConnected(connectionId);
}

void LanSever::Send(int connectionId, int channel, std::span<const uint8_t> bytes) { m_Server.Send(connectionId, channel, bytes); }

void LanSever::Close(int connectionId) { m_Server.RemoveConnection(connectionId); }

void LanSever::Vouch(int connectionId) { m_Server.Vouch(connectionId); }

void LanSever::TickLoop() {
    using Clock = std::chrono::steady_clock;
    // Logic time and this thread's waits are both read off the logic's clock; a wait is mapped onto
    // the steady clock only for the sleep itself.
    double nextTick = m_Clock() + kTickSeconds;
    std::unique_lock lock(m_TickMutex);
    while (!m_StopTicking) {
        // Outside a match NextFrameTime is infinite, so the regular tick wins. With nextTick at
        // 10.0010 and a frame due at 10.0004, the thread wakes at 10.0004.
        double wake = std::min(nextTick, m_logicmain->NextFrameTime());
        double wait = wake - m_Clock();
        if (wait > 0) {
            m_TickWake.wait_until(lock, Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait)),
                                  [this] { return m_StopTicking; });
            if (m_StopTicking) break;
            if (m_Clock() < wake) continue;  // woke early
        }
        // Released while the logic runs, so StopTicking can set its flag meanwhile.
        lock.unlock();
        m_logicmain->OnUpdate();
        lock.lock();
        double now = m_Clock();
        // A tick due at 5.000 and run at 5.0003 is followed by 5.001; run at 5.010, it is followed
        // by 5.010, so missed ticks are not replayed. A wake for a frame slot leaves nextTick
        // alone.
        if (now >= nextTick) nextTick = std::max(nextTick + kTickSeconds, now);
    }
}

void LanSever::StopTicking() {
    {
        // Setting the flag under the mutex keeps the notice from falling between the thread's test
        // and its sleep.
        std::lock_guard lock(m_TickMutex);
        m_StopTicking = true;
    }
    m_TickWake.notify_all();
    if (m_TickThread.joinable()) m_TickThread.join();
}

void LanSever::OnClose() {
    // The destructor closes again after an explicit OnClose, so a second call must do nothing.
    if (m_Closed) return;
    m_Closed = true;
    StopTicking();
    m_Server.UnregisterHandler(platform::net::LanMsgType::Connect);
    m_Server.UnregisterHandler(platform::net::LanMsgType::Disconnect);
    m_Server.UnregisterHandler(LanNetMgr::DATAMSG);
    m_logicmain->OnClose();
    m_Server.Shutdown();
    // The logic object itself stays until destruction: a handler already running when the handlers
    // were unregistered may still be inside it.
}

}  // namespace TavoFrameSync::Network
