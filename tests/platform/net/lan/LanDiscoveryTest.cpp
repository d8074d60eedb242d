// LanDiscovery on loopback: hosts heard by sender address, the newest text kept, stopping.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/lan/LanDiscovery.h"

namespace platform::net {
namespace {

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
    ASSERT_TRUE(Eventually([&] { return listener.BroadcastCount() == 1; }));

    ASSERT_TRUE(hostB.Initialize(Settings(kPort, "127.0.0.2")));
    hostB.SetBroadcastData("room B");
    ASSERT_TRUE(hostB.StartAsServer());
    ASSERT_TRUE(Eventually([&] { return listener.BroadcastCount() == 2; }));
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
    d.SetBroadcastData(std::string(5000, 'x'));
    EXPECT_EQ(d.BroadcastData().size(), LanDiscovery::kMaxBroadcastData);
    EXPECT_FALSE(d.StartAsServer()) << "not initialized";
    auto bad = Settings(47932);
    bad.broadcastAddress = "nowhere";
    EXPECT_FALSE(d.Initialize(bad));
    auto badPort = Settings(0);
    EXPECT_FALSE(d.Initialize(badPort));
}

}  // namespace
}  // namespace platform::net
