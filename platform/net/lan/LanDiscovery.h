// LanDiscovery: a host broadcasts a short text over UDP at an interval; listeners keep the newest
// text heard from each sender address. Address and port are settings; the defaults stay on loopback.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::net {

struct LanDiscoverySettings {
    // Where a host sends its text, and the address:port a listener binds (127.255.255.255 receives
    // exactly the broadcasts sent to it; use 0.0.0.0 to hear a real network).
    std::string broadcastAddress = "127.255.255.255";
    int broadcastPort = 47777;
    std::string listenAddress = "127.255.255.255";
    // Source address of a host's broadcasts: the address listeners will report for it.
    std::string sendFromAddress = "127.0.0.1";
    std::chrono::milliseconds broadcastInterval{1000};
};

struct LanBroadcastResult {
    std::string fromAddress;
    std::string data;
};

// Thread contract: Start*/Stop from the owner's thread; the received map may be read from any thread.
// OnReceivedBroadcast runs on the discovery's own thread.
class LanDiscovery {
public:
    // Longer texts are cut on sending and refused on receiving (one datagram, well below any MTU).
    static constexpr std::size_t kMaxBroadcastData = 1024;

    LanDiscovery();
    ~LanDiscovery();
    LanDiscovery(const LanDiscovery&) = delete;
    LanDiscovery& operator=(const LanDiscovery&) = delete;

    // Checks the settings' addresses; false (logged) when one does not parse.
    bool Initialize(const LanDiscoverySettings& settings);
    void SetBroadcastData(std::string data);
    const std::string& BroadcastData() const { return m_BroadcastData; }

    bool StartAsServer();
    bool StartAsClient();
    // Stops broadcasting or listening (either role); the received map is kept until the next start.
    void StopBroadcast();

    bool IsRunning() const;
    bool IsServer() const;
    bool IsClient() const;

    std::map<std::string, LanBroadcastResult> BroadcastsReceived() const;
    std::size_t BroadcastCount() const;

    std::function<void(const LanBroadcastResult&)> OnReceivedBroadcast;

    struct Impl;

private:
    LanDiscoverySettings m_Settings;
    bool m_Initialized = false;
    std::string m_BroadcastData;
    std::unique_ptr<Impl> m_Impl;
    mutable std::mutex m_Mutex;  // guards m_Received
    std::map<std::string, LanBroadcastResult> m_Received;
    int m_Role = 0;  // 0 idle, 1 server, 2 client
};

}  // namespace platform::net
