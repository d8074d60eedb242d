// LanDiscovery: the UDP sender and listener, each on a thread of its own.
#include "platform/net/lan/LanDiscovery.h"

#include <array>
#include <optional>

#include "platform/log/Log.h"
#include "platform/net/lan/LanCore.h"

namespace platform::net {

struct LanDiscovery::Impl {
    std::shared_ptr<LanIoThread> thread = std::make_shared<LanIoThread>();
    std::optional<asio::ip::udp::socket> socket;
    std::optional<asio::steady_timer> timer;
    asio::ip::udp::endpoint target;
    asio::ip::udp::endpoint sender;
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
                onHeard({sender.address().to_string(), std::string(reinterpret_cast<const char*>(buffer.data()), size)});
            }
            ReceiveLoop();
        });
    }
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

bool LanDiscovery::Initialize(const LanDiscoverySettings& settings) {
    for (const auto* address : {&settings.broadcastAddress, &settings.listenAddress, &settings.sendFromAddress}) {
        asio::error_code error;
        asio::ip::make_address_v4(*address, error);
        if (error) {
            Log::Error("LAN discovery: bad address \"" + *address + "\"");
            return false;
        }
    }
    if (settings.broadcastPort <= 0 || settings.broadcastPort > 65535) {
        Log::Error("LAN discovery: bad port " + std::to_string(settings.broadcastPort));
        return false;
    }
    m_Settings = settings;
    m_Initialized = true;
    return true;
}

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
    if (!error) impl->socket->set_option(asio::socket_base::broadcast(true), error);
    if (!error) impl->socket->bind({asio::ip::make_address_v4(m_Settings.sendFromAddress), 0}, error);
    if (error) {
        Log::Error("LAN discovery: cannot broadcast from " + m_Settings.sendFromAddress + ": " + error.message());
        impl->Close();
        return false;
    }
    impl->target = {asio::ip::make_address_v4(m_Settings.broadcastAddress), static_cast<uint16_t>(m_Settings.broadcastPort)};
    impl->payload = m_BroadcastData;
    impl->interval = m_Settings.broadcastInterval;
    impl->timer.emplace(impl->thread->Io());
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
    impl->onHeard = [this](LanBroadcastResult result) {
        {
            std::lock_guard lock(m_Mutex);
            m_Received[result.fromAddress] = result;
        }
        if (OnReceivedBroadcast) OnReceivedBroadcast(result);
    };
    asio::post(impl->thread->Io(), [raw = impl.get()] { raw->ReceiveLoop(); });
    m_Impl = std::move(impl);
    m_Role = 2;
    return true;
}

void LanDiscovery::StopBroadcast() {
    if (!m_Impl) return;
    m_Impl->Close();
    m_Impl.reset();
    m_Role = 0;
}

bool LanDiscovery::IsRunning() const { return m_Role != 0; }
bool LanDiscovery::IsServer() const { return m_Role == 1; }
bool LanDiscovery::IsClient() const { return m_Role == 2; }

std::map<std::string, LanBroadcastResult> LanDiscovery::BroadcastsReceived() const {
    std::lock_guard lock(m_Mutex);
    return m_Received;
}

std::size_t LanDiscovery::BroadcastCount() const {
    std::lock_guard lock(m_Mutex);
    return m_Received.size();
}

}  // namespace platform::net
