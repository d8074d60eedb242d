// LanNetMgr on loopback: the client's bytes on the wire, discovery changes, closing a host.
#include <gtest/gtest.h>

#include <atomic>

#include <asio.hpp>

#include "framework/framesync/LanClient.h"
#include "framework/framesync/LanNetMgr.h"
#include "framework/framesync/LanSever.h"
#include "framework/message/MPInfo.h"
#include "tests/framework/framesync/FrameSyncTestSupport.h"

namespace TavoFrameSync::Network {
namespace {

using TavoFrameSync::testing::Eventually;

TEST(LanNetMgrTest, ClientSendDataWritesTheGameMessageAndNothingElse) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    TavoBasic::Net::MessageDispatchCenter table;
    std::atomic<int> connected{-1};  // outlives the manager that calls back into it
    LanNetMgr mgr(table);
    mgr.OnConnectCall = [&](int state) { connected = state; };
    mgr.CreatClient("127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()));
    asio::ip::tcp::socket peer(io);
    acceptor.accept(peer);
    ASSERT_TRUE(Eventually([&] { return connected == 1 && mgr.IsConnect(); }));

    TavoBasic::Net::MPInfo info(std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4, 0xFF}, 4, 200, 3, 0x11223344, 0x55667788, 0);
    mgr.SendData(info);
    std::vector<uint8_t> expected{0x12, 0x00, 0x10, 0x27, 200, 0, 3, 0, 0x44, 0x33, 0x22, 0x11,
                                  0x88, 0x77, 0x66, 0x55, 0x04, 0x00, 0xA1, 0xA2, 0xA3, 0xA4};
    std::vector<uint8_t> got(expected.size());
    asio::read(peer, asio::buffer(got));
    EXPECT_EQ(got, expected);

    peer.close();
    EXPECT_TRUE(Eventually([&] { return connected == 0; })) << "OnConnectCall(0) on disconnect";
    EXPECT_FALSE(mgr.IsConnect());
}

// What the connect notice's handler sends goes out: the client is the manager's before it connects.
// (Were it published after, a notice that came at once would find no client and the greeting would be
// lost; repeated, so that a loaded machine shows it.)
TEST(LanNetMgrTest, WhatTheConnectNoticeSendsIsNeverLost) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    const std::string where = "127.0.0.1:" + std::to_string(acceptor.local_endpoint().port());
    const TavoBasic::Net::MPInfo hello(std::vector<uint8_t>{7}, 1, 200, 1, 0, 0, 0);
    TavoBasic::Net::MessageDispatchCenter table;
    LanNetMgr mgr(table);
    mgr.OnConnectCall = [&](int state) {
        if (state == 1) mgr.SendData(hello);
    };
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        mgr.CreatClient(where);
        asio::ip::tcp::socket peer(io);
        acceptor.accept(peer);
        std::vector<uint8_t> got(19);  // 18 bytes of header, one of body
        asio::error_code error;
        asio::read(peer, asio::buffer(got), error);
        ASSERT_FALSE(error) << error.message();
        EXPECT_EQ(got.back(), 7);
    }
    mgr.Close();
}

TEST(LanNetMgrTest, ReceivedMessagesReachTheTableAsGame) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    TavoBasic::Net::MessageDispatchCenter table;
    testing::Inbox inbox;
    inbox.Watch(table, 200, 6);
    LanNetMgr mgr(table);
    mgr.CreatClient("127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()));
    asio::ip::tcp::socket peer(io);
    acceptor.accept(peer);
    // A message whose body length runs past its end is dropped; the next one still arrives.
    std::vector<uint8_t> bad{0x0F, 0, 0x10, 0x27, 200, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 1};
    std::vector<uint8_t> good{0x11, 0, 0x10, 0x27, 200, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 7, 8, 9};
    asio::write(peer, asio::buffer(bad));
    asio::write(peer, asio::buffer(good));
    ASSERT_TRUE(Eventually([&] { return inbox.Count(200, 6) == 1; }));
    EXPECT_EQ(inbox.Of(200, 6)[0], (std::vector<uint8_t>{7, 8, 9}));
}

TEST(LanNetMgrTest, ASecondHostRaisesRoomChangeOnce) {
    TavoBasic::Net::MessageDispatchCenter table;
    auto configure = [](LanNetMgr& m, const char* bind) {
        m.BindAddress = bind;
        m.HostPort = 0;
        m.BroadcastPort = 47951;
        m.BroadcastIntervalMs = 10;
    };
    int changes = 0;
    LanNetMgr listener(table), hostA(table), hostB(table);
    configure(listener, "127.0.0.1");
    configure(hostA, "127.0.0.1");
    configure(hostB, "127.0.0.2");
    listener.OnServerRoomChange = [&] { ++changes; };
    listener.CreatClientDiscovery();

    ASSERT_TRUE(hostA.CreatHost("A"));
    ASSERT_TRUE(Eventually([&] {
        listener.OnUpdate();
        return changes == 1;
    }));
    ASSERT_TRUE(hostB.CreatHost("B"));
    ASSERT_TRUE(Eventually([&] {
        listener.OnUpdate();
        return changes == 2;
    }));
    // Both keep broadcasting; hearing them again changes nothing.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) {
        listener.OnUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(changes, 2);
    auto rooms = listener.ServerRooms();
    EXPECT_EQ(rooms["127.0.0.1"], "A");
    EXPECT_EQ(rooms["127.0.0.2"], "B");
}

TEST(LanNetMgrTest, HostPlaysThroughItsOwnClientAndCloseLeavesNothing) {
    TavoBasic::Net::MessageDispatchCenter table;
    testing::Inbox inbox;
    inbox.Watch(table, 200, 0);
    std::atomic<int> connected{-1};
    LanNetMgr host(table);
    host.HostPort = 0;
    host.BroadcastPort = 47952;
    host.BroadcastIntervalMs = 10;
    host.OnConnectCall = [&](int state) { connected = state; };
    ASSERT_TRUE(host.CreatHost("room"));
    ASSERT_TRUE(Eventually([&] { return host.IsConnect(); }));
    auto sever = host.Sever();
    ASSERT_TRUE(sever);
    ASSERT_TRUE(Eventually([&] { return sever->Logic()->ChairOf(platform::net::LanServer::kLocalConnectionId) == 0; }))
        << "the in-process client takes chair 0";

    // The game option goes up through the local client and the config comes back through the table.
    TavoBasic::Net::MPInfo option(std::vector<uint8_t>(9, 0), 9, 100, 1, 0, 0, 0);
    host.SendData(option);
    ASSERT_TRUE(Eventually([&] { return inbox.Count(200, 0) == 1; }));
    EXPECT_EQ(inbox.Of(200, 0)[0], (std::vector<uint8_t>{100, 0, 0, 0, 30}));
    EXPECT_TRUE(Eventually([&] { return sever->Logic()->GameState() == 1; }));

    // A listener hears the host until it closes.
    LanNetMgr listener(table);
    listener.BroadcastPort = 47952;
    listener.CreatClientDiscovery();
    ASSERT_TRUE(Eventually([&] { return listener.ServerRooms().size() == 1; }));

    int port = host.ListeningPort();
    host.Close();
    EXPECT_FALSE(host.Sever());
    EXPECT_FALSE(host.Client());
    EXPECT_FALSE(host.IsConnect());
    EXPECT_FALSE(sever->IsListening());
    EXPECT_EQ(sever->Logic()->GameState(), -1);

    // Nothing listens any more, and the broadcast has stopped (a fresh listener hears nothing).
    asio::io_context io;
    asio::ip::tcp::socket probe(io);
    asio::error_code error;
    probe.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)}, error);
    EXPECT_TRUE(error);
    LanNetMgr late(table);
    late.BroadcastPort = 47952;
    late.CreatClientDiscovery();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(late.ServerRooms().empty());
}

}  // namespace
}  // namespace TavoFrameSync::Network
