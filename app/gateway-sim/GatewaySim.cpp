// The simulated gateways and echo game server.
#include "app/gateway-sim/GatewaySim.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <set>

#include "framework/message/PacketFormat.h"
#include "framework/net/GatewayMessage.h"
#include "framework/net/MessagePacker.h"
#include "framework/net/Session.h"
#include "framework/net/TChannel.h"
#include "framework/net/TService.h"

namespace salon::tools {

using namespace TavoBasic::Net;
using Clock = std::chrono::steady_clock;

// Runs loopback listeners that act as message gateways and echo client messages, losing or
// delaying copies on request. Accepted connections are kept by channel id; registration ties one
// or more of them to a client record, which holds the duplicate filter and reply numbering. OnRead
// answers protocol messages itself and echoes game messages over the client's registered
// connections. A timer thread delivers delayed copies, probes connections and performs the timed
// close. Channel callbacks, the timer and the public methods share this state under one mutex, and
// services are destroyed outside it.
struct GatewaySim::Impl : std::enable_shared_from_this<GatewaySim::Impl> {
    struct Gateway {
        std::unique_ptr<TService> service;
        IPEndPoint address;
        bool killed = false;
    };
    struct Conn {
        std::shared_ptr<AChannel> channel;
        size_t gateway = 0;
        uint32_t gw3 = 0;
        uint32_t clientId = 0;
        bool registered = false;
        uint64_t clientKey = 0;
        uint64_t gameCopies = 0;
    };
    struct Client {
        std::vector<int64_t> conns;
        SequenceReceiver receive;
        uint32_t nextIndex = 0;
    };
    struct Delayed {
        int64_t conn;
        std::vector<uint8_t> payload;
    };

    GatewaySimOptions options;
    Clock::time_point start;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::vector<Gateway> gateways;
    std::map<int64_t, Conn> conns;
    std::map<uint64_t, Client> clients;
    // Ordered by due time, and entries due at the same instant keep their insertion order, so with
    // one fixed delay messages leave in the order they were queued.
    std::multimap<Clock::time_point, Delayed> delayed;
    GatewaySimStats stats;
    uint32_t connCounter = 0;
    uint32_t clientCounter = 0;
    bool closeDone = false;
    bool stopping = false;
    std::thread timer;

    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start).count(); }

    static std::vector<uint8_t> Payload(int mainId, int subId, uint32_t index, const uint8_t* body, size_t size) {
        MPInfo info(body, static_cast<int64_t>(size), mainId, subId, 0, index, 0);
        std::vector<uint8_t> payload(Wire::kCommandSize + size);
        MessagePacker::WritePayload(info, payload.data());
        return payload;
    }
    template <class Body>
    static std::vector<uint8_t> Payload(int mainId, int subId, Body& body) {
        auto bytes = body.ByteArray();
        return Payload(mainId, subId, 0, bytes ? bytes->data() : nullptr, bytes ? bytes->size() : 0);
    }

    // Callers hold the mutex. A send that throws is dropped here, because an exception leaving
    // TimerLoop would terminate the process.
    void SendNow(Conn& conn, const std::vector<uint8_t>& payload) {
        try {
            if (conn.channel && !conn.channel->IsDisposed())
                static_cast<TChannel&>(*conn.channel).Send(payload.data(), payload.size());
        } catch (const std::exception&) {
        }
    }

    // A game message to a client's connection, through the drop and delay faults.
    // A copy is dropped only when another copy of the message goes out too (`mayDrop`), and the
    // choice follows the message's own number offset by the gateway, so two copies over different
    // gateways are never both dropped (for fewer gateways than K). The fault loses copies, never
    // messages: a per-connection counter would let connections registered at different moments line
    // up, and a message sent over one connection alone (the others still registering) would be lost.
    void SendGame(int64_t connId, Conn& conn, uint32_t index, bool mayDrop, std::vector<uint8_t> payload) {
        ++conn.gameCopies;
        // With dropEvery 3, message 4 goes out over gateways 0 and 1 (4 % 3 = 1, 5 % 3 = 2) and is
        // dropped on gateway 2 (6 % 3 = 0).
        if (mayDrop && options.dropEvery > 0 && (index + conn.gateway) % static_cast<uint64_t>(options.dropEvery) == 0)
            return;
        // Counted when the copy is queued, so a delayed copy whose connection goes before it is
        // due is still included.
        ++stats.gameSent;
        if (options.delayMs > 0) {
            delayed.emplace(Clock::now() + std::chrono::milliseconds(options.delayMs), Delayed{connId, std::move(payload)});
            wake.notify_all();
            return;
        }
        SendNow(conn, payload);
    }

    void OnAccept(size_t gateway, std::shared_ptr<AChannel> channel) {
        std::lock_guard lock(mutex);
        // Both flags are set under this mutex, so a connection that arrives while its gateway is
        // being taken down is closed here and never enters conns.
        if (stopping || gateways[gateway].killed) {
            channel->Close();
            return;
        }
        ++stats.accepted;
        int64_t id = channel->Id();
        Conn& conn = conns[id];
        conn.channel = channel;
        conn.gateway = gateway;
        // The callbacks hold the simulator weakly and look the connection up by id, so a channel
        // that outlives either one does nothing. They are set before channel->Start() so that no
        // early message misses them.
        std::weak_ptr<Impl> weak = weak_from_this();
        channel->SetReadCallback([weak, id](MemoryStream& payload) {
            if (auto self = weak.lock()) self->OnRead(id, payload);
        });
        channel->SetErrorCallback([weak, id](AChannel&, int) {
            if (auto self = weak.lock()) self->Forget(id);
        });
        if (options.plain) {
            conn.registered = true;
            conn.clientKey = (1ull << 63) | static_cast<uint64_t>(++clientCounter);
            clients[conn.clientKey].conns.push_back(id);
        } else {
            // The gateway number sits above a 20-bit counter shared by all gateways: the first
            // connection, on gateway 0, gets 0x100001, and a second on gateway 1 gets 0x200002.
            // The + 1 keeps the id non-zero even when the counter bits wrap to 0.
            conn.gw3 = static_cast<uint32_t>((gateway + 1) << 20) | (++connCounter & 0xFFFFF);
            conn.clientId = ++clientCounter;
            CMD_GW_S_ResultBind3 bind;
            bind.eError = static_cast<GatewayErrorType>(options.refuseBind);
            bind.nIDSocketGateway3 = conn.gw3;
            bind.nIDSocketClient = conn.clientId;
            SendNow(conn, Payload(GatewayMessage::MDM_GW_GatewayServer, GatewayMessage::SUB_GW_S_ResultBind3, bind));
        }
        channel->Start();
    }

    void Forget(int64_t id) {
        std::lock_guard lock(mutex);
        ForgetLocked(id);
    }

    // The mutex must be held, and references to the entry are invalid afterwards. An unknown id is
    // ignored, so a connection that was already dropped may be reported again.
    void ForgetLocked(int64_t id) {
        auto found = conns.find(id);
        if (found == conns.end()) return;
        if (found->second.clientKey != 0) {
            auto client = clients.find(found->second.clientKey);
            if (client != clients.end()) {
                std::erase(client->second.conns, id);
                // Only plain clients go with their last connection. A gateway client stays, so one
                // that registers again under the same key goes on with its duplicate filter and
                // reply numbering.
                if (options.plain && client->second.conns.empty()) clients.erase(client);
            }
        }
        conns.erase(found);
    }

    void OnRead(int64_t id, MemoryStream& payload) {
        std::lock_guard lock(mutex);
        auto found = conns.find(id);
        if (found == conns.end() || stopping) return;
        Conn& conn = found->second;
        MessagePacker packer;
        auto info = packer.DeserializeFrom(payload);
        if (!info) return;
        if (info->mainId == GatewayMessage::MDM_GW_GatewayServer && !options.plain) {
            if (info->subId == GatewayMessage::SUB_GW_C_Register2) {
                auto reg = Packet::Deserialize<CMD_GW_C_Register2>(&info->data, info->dataSize);
                // The key comes from the message, not from this connection's own ids, which is how
                // several connections join one client. Ids 0x100001 and 1 give 0x0010000100000001.
                uint64_t key = (static_cast<uint64_t>(reg->nKey.nIDSocketGateway3) << 32) | reg->nKey.nIDSocketClient;
                // A repeated register is answered again but changes nothing, so the id is not
                // listed twice and copies are not doubled.
                if (!conn.registered) {
                    conn.registered = true;
                    conn.clientKey = key;
                    auto [client, made] = clients.try_emplace(key);
                    if (made) client->second.receive.m_nIndexReceive = 1;  // clients number their messages from 1
                    client->second.conns.push_back(id);
                    ++stats.registered;
                }
                CMD_GW_S_ResultRegister3 result;
                SendNow(conn, Payload(GatewayMessage::MDM_GW_GatewayServer, GatewayMessage::SUB_GW_S_ResultRegister3, result));
            } else if (info->subId == GatewayMessage::SUB_GW_C_HeartGateway2) {
                // Heartbeats are counted even once the answers have been silenced, and they are
                // answered before registration too.
                ++stats.heartbeats;
                if (options.noHeartbeatAfter < 0 || Elapsed() < options.noHeartbeatAfter)
                    SendNow(conn, Payload(GatewayMessage::MDM_GW_GatewayServer, GatewayMessage::SUB_GW_S_HeartGateway2, 0,
                                          nullptr, 0));
            }
            return;
        }
        if (info->mainId == GatewayMessage::MDM_KN_COMMAND && !options.plain) {
            if (info->subId == GatewayMessage::SUB_KN_DETECT_SOCKET) ++stats.detectReplies;
            return;
        }
        if (!conn.registered) return;
        auto client = clients.find(conn.clientKey);
        if (client == clients.end()) return;
        if (options.plain && info->mainId == 400 && info->subId == 1) {
            ++stats.heartbeats;
            if (options.noHeartbeatAfter < 0 || Elapsed() < options.noHeartbeatAfter)
                SendNow(conn, Payload(400, 1, client->second.nextIndex++, nullptr, 0));
            return;
        }
        ++stats.gameReceived;
        auto echo = [&](const MPInfoPtr& message) {
            ++stats.gameUnique;
            // One number per message, shared by all its copies, lets the client tell a copy from a
            // new message.
            uint32_t index = client->second.nextIndex++;
            auto reply = Payload(message->mainId, message->subId, index, message->data.data(),
                                 static_cast<size_t>(message->dataSize));
            // Collected first because SendGame must know whether another copy goes out. The Conn
            // pointers stay valid, since map nodes do not move and the held mutex keeps other
            // threads from erasing them.
            std::vector<std::pair<int64_t, Conn*>> targets;
            for (int64_t target : client->second.conns) {
                auto c = conns.find(target);
                if (c != conns.end() && c->second.registered) targets.emplace_back(target, &c->second);
            }
            for (auto& [target, conn] : targets) SendGame(target, *conn, index, targets.size() > 1, reply);
        };
        if (options.plain)
            echo(info);
        else
            client->second.receive.Receive(info, echo);
    }

    void TimerLoop() {
        double nextDetect = options.detectEvery;
        std::unique_lock lock(mutex);
        while (!stopping) {
            auto now = Clock::now();
            while (!delayed.empty() && delayed.begin()->first <= now) {
                auto item = std::move(delayed.begin()->second);
                delayed.erase(delayed.begin());
                // The connection may have gone while the copy waited; its id is then not found and
                // the copy is discarded.
                auto c = conns.find(item.conn);
                if (c != conns.end()) SendNow(c->second, item.payload);
            }
            double elapsed = Elapsed();
            if (!options.plain && options.detectEvery > 0 && elapsed >= nextDetect) {
                // Counted from now rather than from the planned time, so a late round causes no
                // burst: with a period of 1 s, a probe sent at 1.004 s puts the next at 2.004 s.
                nextDetect = elapsed + options.detectEvery;
                auto probe = Payload(GatewayMessage::MDM_KN_COMMAND, GatewayMessage::SUB_KN_DETECT_SOCKET, 0, nullptr, 0);
                for (auto& [id, conn] : conns)
                    if (conn.registered) SendNow(conn, probe);
            }
            if (!options.plain && options.closeAfter >= 0 && !closeDone && elapsed >= options.closeAfter) {
                closeDone = true;
                CMD_GW_S_CloseConnect3 close;
                close.eReason = static_cast<CloseConnectReason>(options.closeReason);
                auto message = Payload(GatewayMessage::MDM_GW_GatewayServer, GatewayMessage::SUB_GW_S_CloseConnect3, close);
                // Collected first because ForgetLocked erases from conns, which would break a loop
                // over the map.
                std::vector<int64_t> closing;
                for (auto& [id, conn] : conns)
                    if (conn.gateway == 0) closing.push_back(id);
                for (int64_t id : closing) {
                    auto& conn = conns[id];
                    SendNow(conn, message);
                    ++stats.closesSent;
                    // Keeps the channel alive, as ForgetLocked destroys conn. The callbacks are
                    // cleared before Close so that none can call Forget, which would lock the
                    // mutex this thread already holds.
                    auto channel = conn.channel;
                    ForgetLocked(id);
                    channel->ClearCallbacks();
                    channel->Close();
                }
            }
            // At most 5 ms between rounds, as the probe and the timed close are found by looking
            // at the clock. A copy due in 2.7 ms shortens the wait to 2 ms, then waits of 0 follow
            // until it is due.
            auto wait = std::chrono::milliseconds(5);
            if (!delayed.empty()) {
                auto until = delayed.begin()->first - Clock::now();
                if (until < wait) wait = std::chrono::duration_cast<std::chrono::milliseconds>(until);
                if (wait.count() < 0) wait = std::chrono::milliseconds(0);
            }
            wake.wait_for(lock, wait);
        }
    }
};

GatewaySim::GatewaySim() : m_Impl(std::make_shared<Impl>()) {}

GatewaySim::~GatewaySim() { Stop(); }

bool GatewaySim::Start(const GatewaySimOptions& options, std::string& error) {
    auto& impl = *m_Impl;
    impl.options = options;
    impl.start = Clock::now();
    if (options.listen.empty()) {
        error = "no address to listen on (--listen HOST:PORT)";
        return false;
    }
    std::vector<IPEndPoint> endPoints;
    for (auto& text : options.listen) {
        IPEndPoint endPoint = NetworkHelper::ToIPEndPoint(text);
        if (!endPoint.Valid()) {
            error = "bad address: " + text;
            return false;
        }
        if (!platform::net::IsLoopback(endPoint)) {
            error = "refusing a non-loopback address: " + text;
            return false;
        }
        endPoints.push_back(endPoint);
    }
    {
        std::lock_guard lock(impl.mutex);
        // Sized before any service exists: OnAccept may index gateways as soon as a service
        // listens, before its pointer is stored below.
        impl.gateways.resize(endPoints.size());
    }
    for (size_t i = 0; i < endPoints.size(); ++i) {
        std::weak_ptr<Impl> weak = m_Impl;
        auto service = std::make_unique<TService>(
            endPoints[i],
            [weak, i](std::shared_ptr<AChannel> channel) {
                if (auto self = weak.lock()) self->OnAccept(i, std::move(channel));
            },
            false);
        // Gives the port really bound when port 0 was asked for; an invalid address means the
        // listen failed, and Stop then also closes the gateways opened earlier.
        IPEndPoint bound = service->ListenAddress();
        if (!bound.Valid()) {
            error = "cannot listen on " + endPoints[i].ToString();
            Stop();
            return false;
        }
        std::lock_guard lock(impl.mutex);
        impl.gateways[i].address = bound;
        impl.gateways[i].service = std::move(service);
    }
    // The thread shares ownership of Impl and ends only through Stop, which the destructor calls
    // at the latest.
    impl.timer = std::thread([impl = m_Impl] { impl->TimerLoop(); });
    return true;
}

// May be called repeatedly: later calls find null services and no joinable timer. `stopping` is
// never reset, so a stopped simulator cannot run again, but its addresses and counts stay
// readable.
void GatewaySim::Stop() {
    auto& impl = *m_Impl;
    std::vector<std::unique_ptr<TService>> services;
    {
        std::lock_guard lock(impl.mutex);
        impl.stopping = true;
        for (auto& gateway : impl.gateways) services.push_back(std::move(gateway.service));
        impl.conns.clear();
        impl.clients.clear();
        impl.delayed.clear();
    }
    impl.wake.notify_all();
    // The mutex must be free here, since TimerLoop has to take it again to see `stopping`.
    if (impl.timer.joinable()) impl.timer.join();
    services.clear();  // disposes every channel outside the lock
}

std::vector<IPEndPoint> GatewaySim::Addresses() const {
    std::lock_guard lock(m_Impl->mutex);
    std::vector<IPEndPoint> list;
    for (auto& gateway : m_Impl->gateways) list.push_back(gateway.address);
    return list;
}

void GatewaySim::KillGateway(size_t index) {
    std::unique_ptr<TService> service;
    {
        std::lock_guard lock(m_Impl->mutex);
        if (index >= m_Impl->gateways.size()) return;
        auto& gateway = m_Impl->gateways[index];
        gateway.killed = true;
        service = std::move(gateway.service);
        std::vector<int64_t> dropped;
        for (auto& [id, conn] : m_Impl->conns)
            if (conn.gateway == index) dropped.push_back(id);
        for (int64_t id : dropped) m_Impl->ForgetLocked(id);
    }
    // Destroyed after the lock is released, since callbacks of its channels may need the mutex.
    service.reset();
}

GatewaySimStats GatewaySim::Stats() const {
    std::lock_guard lock(m_Impl->mutex);
    return m_Impl->stats;
}

}  // namespace salon::tools
