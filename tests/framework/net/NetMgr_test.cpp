// The network manager's own rules (sessions on loopback are in Session_test).
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "app/gateway-sim/GatewaySim.h"
#include "framework/net/NetMgr.h"
#include "framework/net/SingleSession.h"

using namespace TavoBasic::Net;

// Covers what NetMgr decides by itself: how it answers without a session, which messages it lets
// out and when handlers run. The last two tests start a GatewaySim in the test process, add a
// SingleSession with the simulator's address, connect, and send only after the connect callback
// has reported. The simulator returns what it receives, so a registered handler shows what was
// really sent. Callbacks come through the main-thread queue, so waiting means pumping it.
TEST(NetMgr, ConnectWithoutSessionReportsMinus100AtOnce) {
    NetMgr net;
    // Nothing is pumped between the call and the check, so the callback has to run inside
    // GoConnect.
    int code = 0;
    net.GoConnect(enSocketType::Login, [&](int c) { code = c; });
    EXPECT_EQ(code, -100);
    EXPECT_FALSE(net.IsSocketConnect(enSocketType::Login));
}

TEST(NetMgr, SendWithoutSessionIsDroppedAndLogged) {
    nettest::LogCapture log;
    NetMgr net;
    net.SendPacket(std::vector<uint8_t>{1}, 200, 2, enSocketType::Game);
    EXPECT_TRUE(log.Contains("No Conncting:Game"));
}

TEST(NetMgr, FilterDropsMessagesBeforeTheSession) {
    nettest::LogCapture log;
    salon::tools::GatewaySim sim;
    salon::tools::GatewaySimOptions options;
    options.plain = true;
    // Port 0 lets the system choose a free port; the real address is read back from Addresses().
    options.listen = {"127.0.0.1:0"};
    std::string error;
    ASSERT_TRUE(sim.Start(options, error)) << error;
    {
        // The inner scope destroys the manager and its session before the simulator stops.
        NetMgr net;
        auto session = std::make_shared<SingleSession>(enSocketType::Game, &net.Service(), &net.Dispatch(), 5.f);
        net.AddSession(enSocketType::Game, session);
        net.SetSessionAddress(enSocketType::Game, sim.Addresses()[0]);
        net.CheckSendMessage = [](enSocketType, int mainId, int) { return mainId != 300; };
        std::vector<int> got;
        for (int mainId : {200, 300})
            net.RegisterRequest(mainId, 1, enSocketType::Game, [&got, mainId](const std::vector<uint8_t>&) { got.push_back(mainId); });
        // -5 stands for no answer yet. Waiting ends on any other code, so a failed connect is
        // caught by the assert and not by the time-out.
        std::atomic<int> result{-5};
        net.GoConnect(enSocketType::Game, [&](int code) { result = code; });
        ASSERT_TRUE(nettest::PumpUntil([&] { return result.load() != -5; }));
        ASSERT_EQ(result.load(), 0);
        log.Clear();
        // The blocked message goes first, so its echo, if there were one, should not trail far
        // behind that of 200.
        net.SendPacket(std::vector<uint8_t>{}, 300, 1, enSocketType::Game);
        net.SendPacket(std::vector<uint8_t>{}, 200, 1, enSocketType::Game);
        ASSERT_TRUE(nettest::PumpUntil([&] { return !got.empty(); }));
        // The condition is never true, so this pumps for the full 0.1 seconds and gives an
        // unwanted echo time to appear.
        nettest::PumpUntil([] { return false; }, 0.1);
        EXPECT_EQ(got, std::vector<int>{200});
        EXPECT_FALSE(log.Contains("SendPacket: Game: mainID: 300"));
        EXPECT_TRUE(log.Contains("SendPacket: Game: mainID: 200 | subId:1"));
        net.ClearAll();
    }
    sim.Stop();
}

TEST(NetMgr, HandlersRunOnlyInOnUpdate) {
    salon::tools::GatewaySim sim;
    salon::tools::GatewaySimOptions options;
    options.plain = true;
    options.listen = {"127.0.0.1:0"};
    std::string error;
    ASSERT_TRUE(sim.Start(options, error)) << error;
    NetMgr net;
    auto session = std::make_shared<SingleSession>(enSocketType::Game, &net.Service(), &net.Dispatch(), 5.f);
    net.AddSession(enSocketType::Game, session);
    net.SetSessionAddress(enSocketType::Game, sim.Addresses()[0]);
    std::atomic<int> calls{0};
    auto mainThread = std::this_thread::get_id();
    net.RegisterRequest(200, 2, enSocketType::Game, [&](const std::vector<uint8_t>&) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        ++calls;
    });
    std::atomic<int> result{-5};
    net.GoConnect(enSocketType::Game, [&](int code) { result = code; });
    ASSERT_TRUE(nettest::PumpUntil([&] { return result.load() != -5; }));
    net.SendPacket(std::vector<uint8_t>{1, 2}, 200, 2, enSocketType::Game);
    // Without OnUpdate the echo waits in the queue.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Pending() only looks at the queue. PumpUntil would run the handler here and spoil the check
    // that follows.
    while (OneThreadSynchronizationContext::Instance().Pending() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(calls.load(), 0);
    net.OnUpdate();
    EXPECT_EQ(calls.load(), 1);
    net.ClearAll();
    net.OnCLose();
    sim.Stop();
}
