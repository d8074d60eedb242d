// Sessions on loopback against the simulated gateways and echo server.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "NetTestSupport.h"
#include "ScriptedGateway.h"
#include "app/gateway-sim/GatewaySim.h"
#include "framework/net/MutilSession.h"
#include "framework/net/NetMgr.h"
#include "framework/net/SingleSession.h"

using namespace TavoBasic::Net;
using salon::tools::GatewaySim;
using salon::tools::GatewaySimOptions;

namespace {

// Sends numbered messages through NetMgr and its sessions over real sockets and checks what comes
// back. In SessionTest the order is StartSim, then Multi or Single, Listen, Connect and
// SendNumbered, after which ExpectInOrder compares bodies and sequence numbers. Waiting goes
// through PumpUntil instead of blocking, since handlers are required to run on the test's own
// thread. MutilSessionScript, further down, replaces the simulator with a ScriptedGateway, for
// replies that must come at an exact moment.
constexpr int kMain = 200;
constexpr int kSub = 2;

// Puts the low 24 bits of the number in front, lowest byte first, so that each echo can be told
// apart: 300 gives 2C 01 00 5A.
std::vector<uint8_t> Body(uint32_t n) {
    return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16), 0x5A};
}

class SessionTest : public ::testing::Test {
protected:
    // Each gateway listens on port 0, so the system picks the ports and they are known only from
    // sim.Addresses() afterwards. A failed ASSERT here leaves this helper only, not the test that
    // called it.
    void StartSim(GatewaySimOptions options, size_t gateways) {
        for (size_t i = 0; i < gateways; ++i) options.listen.push_back("127.0.0.1:0");
        std::string error;
        ASSERT_TRUE(sim.Start(options, error)) << error;
    }

    // Gateways get the ids 1, 2, 3 in the order of sim.Addresses(), so the simulator must be
    // running already. sendCount is the number of gateways that each message is sent over.
    std::shared_ptr<MutilSession> Multi(int sendCount, float heart) {
        auto session = std::make_shared<MutilSession>(enSocketType::Game, &net.Service(), &net.Dispatch(), heart);
        // The session is registered first because the address is then set through its socket type.
        net.AddSession(enSocketType::Game, session);
        MutilSession::AddressInfo info;
        uint16_t id = 1;
        for (auto& address : sim.Addresses()) info.address.push_back(GatewayAddress{id++, address.address, address.port});
        info.sendCount = sendCount;
        net.SetSessionAddress(enSocketType::Game, info);
        return session;
    }

    // Uses the first gateway only; at(0) throws if the simulator has not been started.
    std::shared_ptr<SingleSession> Single(float heart) {
        auto session = std::make_shared<SingleSession>(enSocketType::Game, &net.Service(), &net.Dispatch(), heart);
        net.AddSession(enSocketType::Game, session);
        net.SetSessionAddress(enSocketType::Game, sim.Addresses().at(0));
        return session;
    }

    void Listen() {
        net.RegisterRequest(kMain, kSub, enSocketType::Game, [this](const std::vector<uint8_t>& body) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            received.push_back(body);
            const MPInfo* info = net.Dispatch().CurrentInfo();
            // CurrentInfo belongs to the message being dispatched, so it is read inside the
            // handler. The fallback value can never equal an expected index and makes
            // ExpectInOrder fail.
            indexes.push_back(info ? info->nIndex : 0xFFFFFFFF);
        });
        net.AddSocketErrorCallBack(this, [this](enSocketType, int code) { errors.push_back(code); });
    }

    // Returns the session's connect code, or 1234567 if no answer came in time, so a test can tell
    // a reported failure from silence.
    int Connect(double seconds = 5) {
        int result = 1234567;
        bool done = false;
        std::atomic<bool> flag{false};
        net.GoConnect(enSocketType::Game, [&](int code) {
            result = code;
            // Set after result: the callback may run on another thread, and the atomic store is
            // what makes the code visible to the waiting one.
            flag = true;
        });
        nettest::PumpUntil([&] { return flag.load(); }, seconds);
        done = flag;
        return done ? result : 1234567;
    }

    // `to` is not included: (0, 300) sends the numbers 0 to 299.
    void SendNumbered(uint32_t from, uint32_t to) {
        for (uint32_t n = from; n < to; ++n) net.SendPacket(Body(n), kMain, kSub, enSocketType::Game);
    }

    // Every echo arrived once and in order.
    void ExpectInOrder(uint32_t count) {
        ASSERT_EQ(received.size(), count);
        for (uint32_t n = 0; n < count; ++n) {
            ASSERT_EQ(received[n], Body(n)) << "message " << n;
            // This holds only while the server has numbered nothing but the echoes; a heartbeat
            // reply takes a number too.
            ASSERT_EQ(indexes[n], n);
        }
    }

    void TearDown() override {
        // The callback goes first, so that closing the sessions adds nothing to errors. The final
        // Update runs what is still queued in the process-wide context while the fixture's members
        // exist, and leaves nothing for the next test.
        net.RemoveSocketErrorCallBack(this);
        net.ClearAll();
        net.OnCLose();
        sim.Stop();
        OneThreadSynchronizationContext::Instance().Update();
    }

    // Taken while the fixture is constructed, which happens on the thread that runs the test.
    std::thread::id mainThread = std::this_thread::get_id();
    GatewaySim sim;
    NetMgr net;
    std::vector<std::vector<uint8_t>> received;
    std::vector<uint32_t> indexes;
    std::vector<int> errors;
};

}  // namespace

TEST_F(SessionTest, MultiGatewayEchoArrivesOnceInOrderDespiteDuplicates) {
    StartSim({}, 3);
    auto session = Multi(3, 5);
    Listen();
    ASSERT_EQ(Connect(), 0);
    EXPECT_TRUE(session->IsConnect());
    SendNumbered(0, 300);
    ASSERT_TRUE(nettest::PumpUntil([&] { return received.size() >= 300; }));
    // The condition is never true, so this simply pumps for the full 0.1 seconds.
    nettest::PumpUntil([] { return false; }, 0.1);  // late duplicates would show up here
    ExpectInOrder(300);
    auto stats = sim.Stats();
    EXPECT_EQ(stats.gameUnique, 300u);
    // Not checked against 900, because Connect can return before all three gateways are ready to
    // carry copies.
    EXPECT_GT(stats.gameReceived, 300u);  // the client sent copies over several gateways
    EXPECT_TRUE(errors.empty());
}

TEST_F(SessionTest, LosingAGatewayMidStreamLosesNothing) {
    GatewaySimOptions options;
    options.dropEvery = 7;  // the surviving paths also lose copies; the duplicates cover them
    StartSim(options, 3);
    Multi(3, 5);
    Listen();
    ASSERT_EQ(Connect(), 0);
    // Called only when an assertion fails, to show on which side the messages went missing.
    auto state = [&] {
        auto stats = sim.Stats();
        return "received " + std::to_string(received.size()) + ", server saw " + std::to_string(stats.gameUnique) +
               " unique of " + std::to_string(stats.gameReceived) + ", sent " + std::to_string(stats.gameSent);
    };
    SendNumbered(0, 200);
    // Waiting for just 100 of the 200 echoes lets the gateway be killed while others may still be
    // on their way.
    ASSERT_TRUE(nettest::PumpUntil([&] { return received.size() >= 100; })) << state();
    sim.KillGateway(0);
    SendNumbered(200, 400);
    ASSERT_TRUE(nettest::PumpUntil([&] { return received.size() >= 400; })) << state();
    nettest::PumpUntil([] { return false; }, 0.1);
    ExpectInOrder(400);
    // Losing one path of several is not an error of the session.
    EXPECT_TRUE(errors.empty());
}

TEST_F(SessionTest, SendCountLimitsTheConnectionsUsed) {
    StartSim({}, 3);
    auto session = Multi(2, 5);
    Listen();
    ASSERT_EQ(Connect(), 0);
    // All three connections must be up first; otherwise two copies per message could merely mean
    // that only two paths existed.
    ASSERT_TRUE(nettest::PumpUntil([&] {
        auto list = session->GetConnects();
        return std::count_if(list.begin(), list.end(), [](auto& c) { return c.second; }) == 3;
    }));
    SendNumbered(0, 50);
    ASSERT_TRUE(nettest::PumpUntil([&] { return received.size() >= 50; }));
    // Each message reached the server exactly twice.
    ASSERT_TRUE(nettest::PumpUntil([&] { return sim.Stats().gameReceived >= 100; }, 2));
    // Gives a surplus third copy time to arrive before the exact count is taken.
    nettest::PumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(sim.Stats().gameReceived, 100u);
    ExpectInOrder(50);
}

TEST_F(SessionTest, MessagesSentWhileConnectingGoOutFirst) {
    StartSim({}, 2);
    Multi(2, 5);
    Listen();
    std::atomic<bool> connected{false};
    net.GoConnect(enSocketType::Game, [&](int code) { connected = code == 0; });
    SendNumbered(0, 5);  // still connecting: queued
    ASSERT_TRUE(nettest::PumpUntil([&] { return connected.load(); }));
    SendNumbered(5, 10);
    ASSERT_TRUE(nettest::PumpUntil([&] { return received.size() >= 10; }));
    // The indexes show that the five queued messages took numbers 0 to 4, ahead of those sent once
    // connected.
    ExpectInOrder(10);
}

TEST_F(SessionTest, UnansweredHeartbeatClosesWithHeartTimeOut) {
    GatewaySimOptions options;
    // No heartbeat is answered from the start, but the handshake still works, so the connect
    // succeeds and the failure arrives later through the error callback.
    options.noHeartbeatAfter = 0;
    StartSim(options, 1);
    Multi(1, 0.2f);
    Listen();
    ASSERT_EQ(Connect(), 0);
    ASSERT_TRUE(nettest::PumpUntil([&] { return !errors.empty(); }, 3));
    EXPECT_EQ(errors.front(), MessageError::HeartTimeOut);
}

TEST_F(SessionTest, GatewayCloseReasonsMapToCodes) {
    struct Case {
        int reason;
        int code;
    } cases[] = {{1, MessageError::GatewayClose_ServerDisconnect3}, {7, MessageError::GatewayClose_OtherException}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Each reason gets its own simulator, since the reason is fixed when it starts.
        GatewaySim local;
        GatewaySimOptions options;
        options.listen = {"127.0.0.1:0"};
        // Leaves time for the handshake, so the connect reports 0 and the close is then seen on a
        // working connection.
        options.closeAfter = 0.3;
        options.closeReason = c.reason;
        std::string error;
        ASSERT_TRUE(local.Start(options, error)) << error;
        auto session = std::make_shared<MutilSession>(enSocketType::Login, &net.Service(), &net.Dispatch(), 5.f);
        net.AddSession(enSocketType::Login, session);
        MutilSession::AddressInfo info;
        info.address.push_back(GatewayAddress{9, "127.0.0.1", local.Addresses()[0].port});
        info.sendCount = 1;
        session->SetAddress(info);
        std::vector<int> codes;
        // Keyed by the local vector instead of the fixture, so it can be removed by itself. That
        // has to happen before `codes` goes out of scope, because the callback refers to it.
        net.AddSocketErrorCallBack(&codes, [&codes](enSocketType type, int code) {
            if (type == enSocketType::Login) codes.push_back(code);
        });
        // Starts at a value other than 0, so the check below passes only if success was really
        // reported.
        std::atomic<int> result{-7};
        net.GoConnect(enSocketType::Login, [&](int code) { result = code; });
        ASSERT_TRUE(nettest::PumpUntil([&] { return !codes.empty(); }, 3));
        EXPECT_EQ(result.load(), 0);
        EXPECT_EQ(codes.front(), c.code);
        net.RemoveSocketErrorCallBack(&codes);
        session->Close();
        local.Stop();
    }
}

TEST_F(SessionTest, RefusedBindIsAConnectFailure) {
    GatewaySimOptions options;
    // Both gateways refuse, so no path is left and the failure reaches the connect callback.
    options.refuseBind = GatewayErrorType_ConnectFull;
    StartSim(options, 2);
    auto session = Multi(2, 5);
    Listen();
    EXPECT_EQ(Connect(), MessageError::RemoteShut);
    EXPECT_EQ(session->State(), CState::Disconnect);
}

TEST_F(SessionTest, RegistrationTimesOutWhenTheGatewayNeverBinds) {
    GatewaySimOptions options;
    options.plain = true;  // accepts but speaks no gateway protocol
    StartSim(options, 1);
    Multi(1, 5);
    Listen();
    // The wait is longer than the session's own registration limit. With a shorter one, Connect
    // could give up first and return 1234567 instead of TimeOut.
    EXPECT_EQ(Connect(MutilSession::C_RegisterTime + 3), MessageError::TimeOut);
}

TEST_F(SessionTest, LostConnectionReconnectsByItself) {
    GatewaySimOptions options;
    options.closeAfter = 0.2;  // the first gateway drops its connection once
    options.closeReason = CloseConnectReason_ServerClose;
    StartSim(options, 2);
    auto session = Multi(2, 5);
    Listen();
    ASSERT_EQ(Connect(), 0);
    ASSERT_TRUE(nettest::PumpUntil([&] { return sim.Stats().closesSent >= 1; }, 2));
    // Reconnects after C_ReconnectTime and registers again.
    ASSERT_TRUE(nettest::PumpUntil([&] { return sim.Stats().registered >= 3; }, MutilSession::C_ReconnectTime + 3));
    ASSERT_TRUE(nettest::PumpUntil([&] {
        auto list = session->GetConnects();
        return std::count_if(list.begin(), list.end(), [](auto& c) { return c.second; }) == 2;
    }));
    SendNumbered(0, 20);
    ASSERT_TRUE(nettest::PumpUntil([&] { return received.size() >= 20; }));
    ExpectInOrder(20);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SessionTest, SingleSessionEchoHeartbeatAndReconnect) {
    GatewaySimOptions options;
    options.plain = true;
    StartSim(options, 1);
    auto session = Single(0.1f);
    Listen();
    ASSERT_EQ(Connect(), 0);
    SendNumbered(0, 100);
    ASSERT_TRUE(nettest::PumpUntil([&] { return received.size() >= 100; }));
    // Heartbeats are answered (and numbered by the server), so a few rounds later the link still stands
    // and the numbering goes on without a gap.
    ASSERT_TRUE(nettest::PumpUntil([&] { return sim.Stats().heartbeats >= 3; }, 3));
    EXPECT_TRUE(session->IsConnect());
    SendNumbered(100, 110);
    ASSERT_TRUE(nettest::PumpUntil([&] { return received.size() >= 110; }));
    // Only the bodies are compared here: heartbeat replies use up numbers as well, so the index of
    // an echo no longer equals its own number.
    for (uint32_t n = 0; n < 110; ++n) ASSERT_EQ(received[n], Body(n));
    EXPECT_TRUE(errors.empty());

    session->Close();
    EXPECT_FALSE(session->IsConnect());
    // The second round starts again from 0 and ExpectInOrder wants exactly five entries, so the
    // first round's must go.
    received.clear();
    indexes.clear();
    ASSERT_EQ(Connect(), 0);  // a new channel, numbering from the start
    SendNumbered(0, 5);
    ASSERT_TRUE(nettest::PumpUntil([&] { return received.size() >= 5; }));
    ExpectInOrder(5);
}

TEST_F(SessionTest, SingleSessionHeartTimeOut) {
    GatewaySimOptions options;
    options.plain = true;
    options.noHeartbeatAfter = 0;
    StartSim(options, 1);
    auto session = Single(0.2f);
    Listen();
    ASSERT_EQ(Connect(), 0);
    ASSERT_TRUE(nettest::PumpUntil([&] { return !errors.empty(); }, 3));
    EXPECT_EQ(errors.front(), MessageError::HeartTimeOut);
    // The timeout also takes the link down; it is not just a report.
    EXPECT_FALSE(session->IsConnect());
}

TEST_F(SessionTest, SingleSessionConnectRefused) {
    GatewaySimOptions options;
    options.plain = true;
    StartSim(options, 1);
    // Starting and stopping the simulator yields a port that was just in use and now has no
    // listener.
    auto port = sim.Addresses()[0].port;
    sim.Stop();
    auto session = std::make_shared<SingleSession>(enSocketType::Game, &net.Service(), &net.Dispatch(), 1.f);
    net.AddSession(enSocketType::Game, session);
    net.SetSessionAddress(enSocketType::Game, "127.0.0.1:" + std::to_string(port));
    int code = Connect();
    // The exact code is left open; the second check rules out that Connect merely ran out of time.
    EXPECT_NE(code, 0);
    EXPECT_NE(code, 1234567);
}

TEST_F(SessionTest, ShortConnectionClosesWhenIdle) {
    GatewaySimOptions options;
    options.plain = true;
    StartSim(options, 1);
    // A heart value of 0 makes this a short connection, which is closed when idle instead of being
    // kept alive.
    auto session = Single(0);
    Listen();
    ASSERT_EQ(Connect(), 0);
    ASSERT_TRUE(nettest::PumpUntil([&] { return !session->IsConnect(); }, 2));
    EXPECT_TRUE(errors.empty());  // short connections report no errors
}

// Against a gateway that follows a script: the handshake's corner cases.
class MutilSessionScript : public ::testing::Test {
protected:
    // Sets up one gateway with id 7, which a later test expects to find in the registration key.
    // The error callback is added before GoConnect, because the script may answer as soon as the
    // connection is accepted.
    std::shared_ptr<MutilSession> Connecting(nettest::ScriptedGateway& gateway, float heart) {
        auto session = std::make_shared<MutilSession>(enSocketType::Game, &net.Service(), &net.Dispatch(), heart);
        net.AddSession(enSocketType::Game, session);
        MutilSession::AddressInfo info;
        info.address.push_back(GatewayAddress{7, "127.0.0.1", gateway.Port()});
        info.sendCount = 1;
        session->SetAddress(info);
        net.AddSocketErrorCallBack(this, [this](enSocketType, int code) { errors.push_back(code); });
        // A multi-gateway session reports a successful connect on the thread that took the registration.
        net.GoConnect(enSocketType::Game, [this](int code) {
            std::lock_guard lock(resultsMutex);
            results.push_back(code);
        });
        return session;
    }
    // Returns a copy, so callers can look at it without holding the lock.
    std::vector<int> Results() {
        std::lock_guard lock(resultsMutex);
        return results;
    }
    void TearDown() override {
        net.RemoveSocketErrorCallBack(this);
        net.ClearAll();
        net.OnCLose();
        OneThreadSynchronizationContext::Instance().Update();
    }
    static CMD_GW_S_ResultBind3 Bind(uint32_t gateway, uint32_t client) {
        CMD_GW_S_ResultBind3 bind;
        bind.nIDSocketGateway3 = gateway;
        bind.nIDSocketClient = client;
        return bind;
    }

    NetMgr net;
    std::vector<int> errors;
    // Guards results, which the connect callback may fill from another thread.
    std::mutex resultsMutex;
    std::vector<int> results;
};

TEST_F(MutilSessionScript, ASecondBindOnARegisteredConnectionRegistersAgainWithTheSameKey) {
    nettest::ScriptedGateway gateway([](nettest::ScriptedGateway& g) {
        auto bind = Bind(11, 22);
        g.Send(GatewayMessage::MDM_GW_GatewayServer, GatewayMessage::SUB_GW_S_ResultBind3, bind);
    });
    auto session = Connecting(gateway, 5);
    ASSERT_TRUE(nettest::PumpUntil([&] { return !Results().empty(); }));
    EXPECT_EQ(Results(), std::vector<int>{0});
    const int main = GatewayMessage::MDM_GW_GatewayServer, sub = GatewayMessage::SUB_GW_C_Register2;
    // The first registration must have arrived before the second bind goes out, so that a count of
    // two below can only be the answer to that bind.
    ASSERT_TRUE(nettest::PumpUntil([&] { return gateway.Received(main, sub).size() == 1; }));

    auto again = Bind(33, 44);  // other ids: the key keeps the first bind's
    gateway.Send(main, GatewayMessage::SUB_GW_S_ResultBind3, again);
    ASSERT_TRUE(nettest::PumpUntil([&] { return gateway.Received(main, sub).size() == 2; }));
    // Index 1 is the registration sent for the second bind, since Received keeps the order of
    // arrival.
    auto second = Packet::Deserialize<CMD_GW_C_Register2>(&gateway.Received(main, sub)[1]->data);
    EXPECT_EQ(second->nKey.nIDSocketGateway3, 11u);
    EXPECT_EQ(second->nKey.nIDSocketClient, 22u);
    EXPECT_EQ(second->nKey.nIDGateway3, 7u);
    EXPECT_EQ(session->State(), CState::Connect);
    EXPECT_EQ(Results(), std::vector<int>{0});  // no second connect result
    EXPECT_TRUE(errors.empty());
}

// A whole-session refusal while connecting closes first and then reports: through the error callback for
// a long connection, not at all for a short one; the connect callback hears nothing either way.
TEST_F(MutilSessionScript, ARefusalWhileConnectingIsAnErrorOfALongConnection) {
    struct Case {
        float heart;
        std::vector<int> errors;
    } cases[] = {{5.f, {MessageError::RemoteShut}}, {0.f, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heart);
        // Both lists are shared by the two cases, so what the first one left must not count for
        // the second.
        errors.clear();
        {
            std::lock_guard lock(resultsMutex);
            results.clear();
        }
        nettest::ScriptedGateway gateway([](nettest::ScriptedGateway& g) {
            CMD_GW_S_ResultBind2 refusal;
            refusal.eError = GatewayErrorType_ConnectFull;
            g.Send(GatewayMessage::MDM_GW_GatewayServer, GatewayMessage::SUB_GW_S_ResultBind2, refusal);
        });
        auto session = Connecting(gateway, c.heart);
        ASSERT_TRUE(nettest::PumpUntil([&] { return session->State() == CState::Disconnect; }));
        // Where no report is expected, the full 0.3 seconds pass to show that none comes;
        // otherwise the wait ends with the first report, after 5 seconds at most.
        nettest::PumpUntil([&] { return !errors.empty() || !Results().empty(); }, c.errors.empty() ? 0.3 : 5);
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(Results().empty());
        // The next round's Connecting adds a callback under the same key, so this one is removed
        // first.
        net.RemoveSocketErrorCallBack(this);
        session->Close();
    }
}
