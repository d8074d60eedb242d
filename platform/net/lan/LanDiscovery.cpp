// LanDiscovery: the UDP sender and listener, each on a thread of its own.
#include "platform/net/lan/LanDiscovery.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/log/Log.h"
#include "platform/net/lan/LanCore.h"

namespace platform::net {

// Sends one text as UDP datagrams on a timer, or listens for such datagrams and keeps the latest
// one per sender address. Each start builds a fresh Impl, sets it up on the owner's thread and
// posts the first SendLoop or ReceiveLoop; from then on the socket and timer are used on the
// Impl's own thread. What ReceiveLoop hears goes through onHeard to OnHeard, which files it under
// m_Mutex before calling OnReceivedBroadcast. Initialize has to succeed before a start, and
// StopBroadcast has to come before a change of role or settings.
struct LanDiscovery::Impl {
    std::shared_ptr<LanIoThread> thread = std::make_shared<LanIoThread>();
    std::optional<asio::ip::udp::socket> socket;
    std::optional<asio::steady_timer> timer;
    asio::ip::udp::endpoint target;
    asio::ip::udp::endpoint sender;
    // The spare byte exposes texts that are too long: a longer datagram is cut to the buffer, so a
    // 1500-byte one arrives as 1025 and fails the size check instead of passing as 1024.
    std::array<uint8_t, kMaxBroadcastData + 1> buffer{};
    std::string payload;
    std::chrono::milliseconds interval{1000};
    std::function<void(LanBroadcastResult)> onHeard;

    // Set on the thread by Close: a send or receive that completed just before it must not re-arm
    // (the io_context would never run out of work and Stop would wait forever).
    bool closed = false;

    void SendLoop() {
        if (closed) return;
        asio::error_code ignored;
        // A failed send is skipped; the timer is armed regardless, so the next interval tries
        // again.
        socket->send_to(asio::buffer(payload), target, 0, ignored);
        timer->expires_after(interval);
        timer->async_wait([this](const asio::error_code& error) {
            if (!error) SendLoop();
        });
    }
    void ReceiveLoop() {
        if (closed) return;
        socket->async_receive_from(asio::buffer(buffer), sender, [this](const asio::error_code& error, std::size_t size) {
            if (closed || error == asio::error::operation_aborted || error == asio::error::bad_descriptor) return;
            if (!error && size <= kMaxBroadcastData) {
                // Copies the text and address out, because the next receive reuses both buffer and
                // sender.
                onHeard({sender.address().to_string(), std::string(reinterpret_cast<const char*>(buffer.data()), size),
                         sender.port()});
            }
            // Other errors and oversized datagrams cost only that datagram; listening goes on.
            ReceiveLoop();
        });
    }
    // Closing is posted so that it never overlaps a loop step. Called from the owner's thread,
    // Stop then joins, so no callback can still be using this Impl when it is destroyed.
    void Close() {
        asio::post(thread->Io(), [this] {
            closed = true;
            asio::error_code ignored;
            if (timer) timer->cancel();
            if (socket) socket->close(ignored);
        });
        thread->Stop();
    }
};

LanDiscovery::LanDiscovery() = default;

LanDiscovery::~LanDiscovery() { StopBroadcast(); }

// Checks everything before storing anything, so a refused call leaves the earlier settings in
// force. Addresses must be IPv4 literals; a host name does not parse.
bool LanDiscovery::Initialize(const LanDiscoverySettings& settings) {
    for (const auto* address : {&settings.broadcastAddress, &settings.listenAddress, &settings.sendFromAddress}) {
        asio::error_code error;
        asio::ip::make_address_v4(*address, error);
        if (error) {
            Log::Error("LAN discovery: bad address \"" + *address + "\"");
            return false;
        }
    }
    if (settings.broadcastPort <= 0 || settings.broadcastPort > 65535 || settings.advertisedPort < 0 ||
        settings.advertisedPort > 65535) {
        Log::Error("LAN discovery: bad port " + std::to_string(settings.broadcastPort) + " or " +
                   std::to_string(settings.advertisedPort));
        return false;
    }
    if (IsRunning()) return false;  // the threads read the settings while they run
    m_Settings = settings;
    {
        std::lock_guard lock(m_Mutex);
        // A limit of 0 becomes 1. The lock is needed because the map can be read from any thread,
        // and those reads use m_ForgetAfter.
        m_MaxHosts = std::max<std::size_t>(1, settings.maxHosts);
        m_ForgetAfter = settings.forgetAfter;
    }
    m_Initialized = true;
    return true;
}

// The text is copied into the Impl at StartAsServer, so a change made while broadcasting is sent
// only after the next start.
void LanDiscovery::SetBroadcastData(std::string data) {
    if (data.size() > kMaxBroadcastData) data.resize(kMaxBroadcastData);
    m_BroadcastData = std::move(data);
}

bool LanDiscovery::StartAsServer() {
    if (!m_Initialized || m_Impl) return false;
    auto impl = std::make_unique<Impl>();
    asio::error_code error;
    impl->socket.emplace(impl->thread->Io());
    impl->socket->open(asio::ip::udp::v4(), error);
    // The system refuses sends to a broadcast address unless the socket has this option.
    if (!error) impl->socket->set_option(asio::socket_base::broadcast(true), error);
    const auto from = asio::ip::make_address_v4(m_Settings.sendFromAddress);
    if (!error && m_Settings.advertisedPort > 0) {
        impl->socket->bind({from, static_cast<uint16_t>(m_Settings.advertisedPort)}, error);
        if (error) {
            Log::Warning("LAN discovery: cannot broadcast from port " + std::to_string(m_Settings.advertisedPort) + " (" +
                         error.message() + "); listeners will see another port");
            error.clear();
            // Port 0 lets the system pick a free port, so a taken game port costs the advertised
            // port but not the broadcast itself.
            impl->socket->bind({from, 0}, error);
        }
    } else if (!error) {
        impl->socket->bind({from, 0}, error);
    }
    if (error) {
        Log::Error("LAN discovery: cannot broadcast from " + m_Settings.sendFromAddress + ": " + error.message());
        impl->Close();
        return false;
    }
    impl->target = {asio::ip::make_address_v4(m_Settings.broadcastAddress), static_cast<uint16_t>(m_Settings.broadcastPort)};
    impl->payload = m_BroadcastData;
    impl->interval = m_Settings.broadcastInterval;
    impl->timer.emplace(impl->thread->Io());
    // The raw pointer holds because StopBroadcast closes and joins before it releases the Impl.
    asio::post(impl->thread->Io(), [raw = impl.get()] { raw->SendLoop(); });
    m_Impl = std::move(impl);
    m_Role = 1;
    return true;
}

bool LanDiscovery::StartAsClient() {
    if (!m_Initialized || m_Impl) return false;
    {
        std::lock_guard lock(m_Mutex);
        m_Received.clear();
        m_Overflowed = 0;
    }
    auto impl = std::make_unique<Impl>();
    asio::error_code error;
    impl->socket.emplace(impl->thread->Io());
    impl->socket->open(asio::ip::udp::v4(), error);
    // Several listeners on one machine (tools, tests) share the port.
    if (!error) impl->socket->set_option(asio::socket_base::reuse_address(true), error);
    if (!error) {
        int on = 1;
        ::setsockopt(impl->socket->native_handle(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof(on));
    }
    if (!error) {
        impl->socket->bind({asio::ip::make_address_v4(m_Settings.listenAddress), static_cast<uint16_t>(m_Settings.broadcastPort)},
                           error);
    }
    if (error) {
        Log::Error("LAN discovery: cannot listen on " + m_Settings.listenAddress + ":" +
                   std::to_string(m_Settings.broadcastPort) + ": " + error.message());
        impl->Close();
        return false;
    }
    // Set before the first receive is posted, since ReceiveLoop calls it without checking that it
    // is there.
    impl->onHeard = [this](LanBroadcastResult result) { OnHeard(std::move(result)); };
    asio::post(impl->thread->Io(), [raw = impl.get()] { raw->ReceiveLoop(); });
    m_Impl = std::move(impl);
    m_Role = 2;
    return true;
}

void LanDiscovery::StopBroadcast() {
    if (!m_Impl) return;
    // Close must finish before the reset, as the loops hold plain pointers to the Impl.
    m_Impl->Close();
    m_Impl.reset();
    m_Role = 0;
}

bool LanDiscovery::IsRunning() const { return m_Role != 0; }
bool LanDiscovery::IsServer() const { return m_Role == 1; }
bool LanDiscovery::IsClient() const { return m_Role == 2; }

// Runs from const readers too, which is why m_Received is mutable. With 10000 ms, a host last
// heard exactly 10000 ms ago stays and one at 10001 ms goes.
void LanDiscovery::ForgetStaleLocked(std::chrono::steady_clock::time_point now) const {
    std::erase_if(m_Received, [&](const auto& entry) { return now - entry.second.at > m_ForgetAfter; });
}

void LanDiscovery::OnHeard(LanBroadcastResult result) {
    {
        std::lock_guard lock(m_Mutex);
        const auto now = std::chrono::steady_clock::now();
        auto it = m_Received.find(result.fromAddress);
        if (it == m_Received.end()) {
            // Stale hosts are cleared here only when a new address finds the table full; otherwise
            // they wait for the next read.
            if (m_Received.size() >= m_MaxHosts) ForgetStaleLocked(now);
            if (m_Received.size() >= m_MaxHosts) {
                // Hosts already listed keep their place; a flood of new senders only counts here.
                ++m_Overflowed;
                return;
            }
            m_Received.emplace(result.fromAddress, Heard{result, now});
        } else {
            // A known address is refreshed even when the table is full. The key has no port, so
            // two senders on one address share an entry and the newer text wins.
            it->second = {result, now};
        }
    }
    // Called after the lock is released, so the callback may itself read the received map.
    // Datagrams that were not listed do not get here.
    if (OnReceivedBroadcast) OnReceivedBroadcast(result);
}

std::map<std::string, LanBroadcastResult> LanDiscovery::BroadcastsReceived() const {
    std::lock_guard lock(m_Mutex);
    ForgetStaleLocked(std::chrono::steady_clock::now());
    std::map<std::string, LanBroadcastResult> out;
    for (const auto& [address, heard] : m_Received) out.emplace(address, heard.result);
    return out;
}

std::size_t LanDiscovery::BroadcastCount() const {
    std::lock_guard lock(m_Mutex);
    ForgetStaleLocked(std::chrono::steady_clock::now());
    return m_Received.size();
}

std::size_t LanDiscovery::Overflowed() const {
    std::lock_guard lock(m_Mutex);
    return m_Overflowed;
}

}  // namespace platform::net
