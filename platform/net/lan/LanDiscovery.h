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
    // Source port of a host's broadcasts, which listeners report beside the address: a host sets its
    // game port here so that what is heard is where to connect. 0 (or a port taken) sends from any.
    int advertisedPort = 0;
    std::chrono::milliseconds broadcastInterval{1000};
    // A listener keeps at most this many hosts and forgets one not heard for `forgetAfter`; senders
    // beyond the limit are not listed until room is made (anyone can send datagrams, from any address).
    std::size_t maxHosts = 64;
    std::chrono::milliseconds forgetAfter{10000};
};

struct LanBroadcastResult {
    std::string fromAddress;
    std::string data;
    int fromPort = 0;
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

    // Checks the settings' addresses; false (logged) when one does not parse, or while running.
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

    // The hosts heard within `forgetAfter`, by sender address.
    std::map<std::string, LanBroadcastResult> BroadcastsReceived() const;
    std::size_t BroadcastCount() const;
    // Datagrams not listed because the table was full (since the last start).
    std::size_t Overflowed() const;

    std::function<void(const LanBroadcastResult&)> OnReceivedBroadcast;

    struct Impl;

private:
    LanDiscoverySettings m_Settings;
    bool m_Initialized = false;
    std::string m_BroadcastData;
    std::unique_ptr<Impl> m_Impl;
    struct Heard {
        LanBroadcastResult result;
        std::chrono::steady_clock::time_point at;
    };
    // Drops the hosts not heard for `forgetAfter`. Needs m_Mutex.
    void ForgetStaleLocked(std::chrono::steady_clock::time_point now) const;
    void OnHeard(LanBroadcastResult result);

    mutable std::mutex m_Mutex;  // guards m_Received and m_Overflowed
    mutable std::map<std::string, Heard> m_Received;
    std::size_t m_Overflowed = 0;
    std::size_t m_MaxHosts = 64;
    std::chrono::milliseconds m_ForgetAfter{10000};
    int m_Role = 0;  // 0 idle, 1 server, 2 client
};

}  // namespace platform::net
