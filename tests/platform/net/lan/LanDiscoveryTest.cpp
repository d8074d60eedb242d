// LanDiscovery on loopback: hosts heard by sender address, the newest text kept, stopping.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <asio.hpp>

#include "platform/net/lan/LanDiscovery.h"

namespace platform::net {
namespace {

// Runs hosts and listeners of LanDiscovery in one process and checks what a listener holds about
// the hosts it hears. Both sides are initialized from Settings with the same port; a host then
// sets its text and starts as server, a listener starts as client. Hosts are told apart by the
// address they send from, so different loopback addresses stand for different machines. The
// listener fills its table on its own thread, so tests wait with Eventually. Each test has its own
// port, which keeps its datagrams out of the others.
LanDiscoverySettings Settings(int port, const char* from = "127.0.0.1") {
    LanDiscoverySettings s;
    s.broadcastPort = port;
    s.sendFromAddress = from;
    s.broadcastInterval = std::chrono::milliseconds(20);
    return s;
}

// Polls (the listener fills its map on its own thread) for at most 5 s.
template <class Pred>
bool Eventually(Pred pred) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tried before the clock, so a result that is already there costs no sleep.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(LanDiscoveryTest, ListenerHearsEachHostByAddress) {
    constexpr int kPort = 47931;
    LanDiscovery listener, hostA, hostB;
    ASSERT_TRUE(listener.Initialize(Settings(kPort)));
    ASSERT_TRUE(listener.StartAsClient());
    EXPECT_TRUE(listener.IsClient());

    ASSERT_TRUE(hostA.Initialize(Settings(kPort, "127.0.0.1")));
    hostA.SetBroadcastData("room A");
    ASSERT_TRUE(hostA.StartAsServer());
    EXPECT_TRUE(hostA.IsServer());
    // Host A is waited for before B starts; with both running the count could pass from 0 to 2
    // between two polls and never be seen at 1.
    ASSERT_TRUE(Eventually([&] { return listener.BroadcastCount() == 1; }));

    ASSERT_TRUE(hostB.Initialize(Settings(kPort, "127.0.0.2")));
    hostB.SetBroadcastData("room B");
    ASSERT_TRUE(hostB.StartAsServer());
    ASSERT_TRUE(Eventually([&] { return listener.BroadcastCount() == 2; }));
    // A copy, so the lookups below do not race with the listener. A missing address would add an
    // empty entry and fail on its text.
    auto rooms = listener.BroadcastsReceived();
    EXPECT_EQ(rooms["127.0.0.1"].data, "room A");
    EXPECT_EQ(rooms["127.0.0.2"].data, "room B");
    EXPECT_EQ(rooms["127.0.0.2"].fromAddress, "127.0.0.2");

    hostA.StopBroadcast();
    hostB.StopBroadcast();
    EXPECT_FALSE(hostA.IsRunning());
    listener.StopBroadcast();
    EXPECT_FALSE(listener.IsRunning());
    EXPECT_EQ(listener.BroadcastCount(), 2u) << "what was heard stays until the next start";
}

TEST(LanDiscoveryTest, LongTextIsCutAndBadSettingsAreRefused) {
    LanDiscovery d;
    // The text may be set before Initialize, and one over the limit is shortened rather than
    // refused.
    d.SetBroadcastData(std::string(5000, 'x'));
    EXPECT_EQ(d.BroadcastData().size(), LanDiscovery::kMaxBroadcastData);
    EXPECT_FALSE(d.StartAsServer()) << "not initialized";
    auto bad = Settings(47932);
    // Not an IP address, so Initialize must report failure. Port 0 below is refused as well.
    bad.broadcastAddress = "nowhere";
    EXPECT_FALSE(d.Initialize(bad));
    auto badPort = Settings(0);
    EXPECT_FALSE(d.Initialize(badPort));
}

// A free UDP port on loopback (bound, then released).
int FreeUdpPort() {
    asio::io_context io;
    // Binding to port 0 makes the system choose; the number is read before the socket closes on
    // return.
    asio::ip::udp::socket socket(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
    return socket.local_endpoint().port();
}

TEST(LanDiscoveryTest, HostsAreReportedWithTheirPortAndForgottenWhenQuiet) {
    constexpr int kPort = 47933;
    const int gamePort = FreeUdpPort();
    LanDiscovery listener, host;
    auto listen = Settings(kPort);
    // About seven broadcast intervals of 20 ms, so one late datagram does not make a live host
    // disappear.
    listen.forgetAfter = std::chrono::milliseconds(150);
    ASSERT_TRUE(listener.Initialize(listen));
    ASSERT_TRUE(listener.StartAsClient());
    auto send = Settings(kPort);
    send.advertisedPort = gamePort;
    ASSERT_TRUE(host.Initialize(send));
    host.SetBroadcastData("room");
    ASSERT_TRUE(host.StartAsServer());
    ASSERT_TRUE(Eventually([&] { return listener.BroadcastCount() == 1; }));
    // The port is the one the host advertises, not the broadcast port that both sides share.
    EXPECT_EQ(listener.BroadcastsReceived()["127.0.0.1"].fromPort, gamePort);
    host.StopBroadcast();
    // The listener is still running here, so the entry goes by age and not through a stop.
    ASSERT_TRUE(Eventually([&] { return listener.BroadcastCount() == 0; })) << "a host that went quiet is forgotten";
    EXPECT_TRUE(listener.BroadcastsReceived().empty());
}

// Anyone may send datagrams, from any loopback address: 20000 of them from 2000 senders leave the
// table at its limit, and the host heard before keeps its place.
TEST(LanDiscoveryTest, AFloodOfSendersIsHeldToTheTableLimit) {
    constexpr int kPort = 47934;
    LanDiscovery listener, host;
    auto listen = Settings(kPort);
    listen.maxHosts = 16;
    ASSERT_TRUE(listener.Initialize(listen));
    ASSERT_TRUE(listener.StartAsClient());
    ASSERT_TRUE(host.Initialize(Settings(kPort)));
    host.SetBroadcastData("real room");
    ASSERT_TRUE(host.StartAsServer());
    // The real host must be in the table before the flood starts, or the other senders could fill
    // all 16 places first.
    ASSERT_TRUE(Eventually([&] { return listener.BroadcastCount() == 1; }));

    asio::io_context io;
    const asio::ip::udp::endpoint target(asio::ip::make_address_v4("127.255.255.255"), kPort);
    std::size_t sent = 0;
    for (int sender = 0; sender < 2000; ++sender) {
        asio::ip::udp::socket socket(io);
        socket.open(asio::ip::udp::v4());
        socket.set_option(asio::socket_base::broadcast(true));
        asio::error_code error;
        socket.bind({asio::ip::make_address_v4("127.0." + std::to_string(2 + sender / 250) + "." + std::to_string(1 + sender % 250)), 0},
                    error);
        ASSERT_FALSE(error) << error.message();
        // Adds 1 for each datagram the system accepted; errors go into the variable instead of
        // being thrown.
        for (int i = 0; i < 10; ++i) sent += socket.send_to(asio::buffer(std::string("spoof")), target, 0, error) > 0;
    }
    ASSERT_EQ(sent, 20000u);
    // UDP may drop datagrams on the way, so the test waits for some overflow and not for an exact
    // number.
    ASSERT_TRUE(Eventually([&] { return listener.Overflowed() > 0; }));
    EXPECT_LE(listener.BroadcastCount(), 16u);
    auto rooms = listener.BroadcastsReceived();
    // Checked before the lookup below, because indexing the map would create the missing entry.
    ASSERT_TRUE(rooms.count("127.0.0.1"));
    EXPECT_EQ(rooms["127.0.0.1"].data, "real room");
}

}  // namespace
}  // namespace platform::net
