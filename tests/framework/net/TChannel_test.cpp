// The TCP channel on loopback against a raw peer: what one receive hands its owner, a bad size behind good
// packets, and sends (many chunks, closing with data queued) that must arrive byte for byte.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>

#include "NetTestSupport.h"
#include "framework/net/MessageError.h"
#include "framework/message/PacketFormat.h"
#include "framework/net/PacketParser.h"
#include "framework/net/TChannel.h"
#include "framework/net/TService.h"
#include "platform/net/tcp/IoService.h"
#include "platform/net/tcp/TcpListener.h"
#include "platform/net/tcp/TcpSocket.h"

using namespace TavoBasic::Net;

namespace {

std::vector<uint8_t> Framed(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(payload.size() + Wire::kInfoSize);
    PacketParser::Frame(payload.data(), payload.size(), out.data());
    return out;
}

std::vector<uint8_t> PayloadOf(size_t n, size_t size) {
    std::vector<uint8_t> p(size);
    for (size_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(n * 131 + i * 7);
    return p;
}

// The other end of the connection, speaking raw bytes: what it sends goes out as given; what it receives
// is kept in order.
class RawPeer {
public:
    RawPeer() : m_State(std::make_shared<State>()) {
        std::weak_ptr<State> weak = m_State;
        m_Listener = platform::net::TcpListener::Listen(
            platform::net::IoService::Default(), platform::net::EndPoint{"127.0.0.1", 0},
            [weak](std::shared_ptr<platform::net::TcpSocket> socket) {
                auto state = weak.lock();
                if (!state) return;
                {
                    std::lock_guard lock(state->mutex);
                    state->socket = socket;
                }
                Receive(state);
            });
    }
    ~RawPeer() {
        if (auto socket = Socket()) socket->Close();
        m_Listener.reset();
    }
    IPEndPoint Address() const { return m_Listener->Local(); }
    bool Accepted() const { return Socket() != nullptr; }
    // `sent`, when given, is set once every byte is handed to the system.
    void Send(std::vector<uint8_t> bytes, std::shared_ptr<std::atomic<bool>> sent = nullptr) {
        auto data = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
        Socket()->AsyncSendAll(data->data(), data->size(), [data, sent](int error, size_t) {
            if (sent && error == 0) *sent = true;
        });
    }
    void Close() { Socket()->Close(); }
    std::vector<uint8_t> Received() const {
        std::lock_guard lock(m_State->mutex);
        return m_State->received;
    }
    bool Closed() const { return m_State->closed.load(); }

private:
    struct State {
        mutable std::mutex mutex;
        std::shared_ptr<platform::net::TcpSocket> socket;
        std::vector<uint8_t> received;
        std::array<uint8_t, 65536> buffer{};
        std::atomic<bool> closed{false};
    };
    static void Receive(const std::shared_ptr<State>& state) {
        std::weak_ptr<State> weak = state;
        state->socket->AsyncReceive(state->buffer.data(), state->buffer.size(), [weak](int error, size_t bytes) {
            auto live = weak.lock();
            if (!live) return;
            if (error != 0 || bytes == 0) {
                live->closed = true;
                return;
            }
            {
                std::lock_guard lock(live->mutex);
                live->received.insert(live->received.end(), live->buffer.begin(), live->buffer.begin() + bytes);
            }
            Receive(live);
        });
    }
    std::shared_ptr<platform::net::TcpSocket> Socket() const {
        std::lock_guard lock(m_State->mutex);
        return m_State->socket;
    }

    std::shared_ptr<State> m_State;
    std::unique_ptr<platform::net::TcpListener> m_Listener;
};

class TChannelTest : public ::testing::Test {
protected:
    // A started client channel to the peer, recording what reaches its owner.
    void Connect(bool batches) {
        channel = std::static_pointer_cast<TChannel>(service.ConnectChannel(peer.Address()));
        auto record = state;
        if (batches) {
            channel->SetReadBatchCallback([record](AChannel&, const PayloadRef* payloads, size_t count, ByteVector&) {
                std::lock_guard lock(record->mutex);
                record->calls.push_back(count);
                for (size_t i = 0; i < count; ++i)
                    record->payloads.emplace_back(payloads[i].data, payloads[i].data + payloads[i].size);
            });
        } else {
            channel->SetReadCallback([record](MemoryStream& payload) {
                std::lock_guard lock(record->mutex);
                record->calls.push_back(1);
                record->payloads.emplace_back(payload.GetBuffer(), payload.GetBuffer() + payload.Length());
            });
        }
        channel->SetErrorCallback([record](AChannel&, int code) {
            std::lock_guard lock(record->mutex);
            record->errors.push_back(code);
        });
        channel->Start();
        ASSERT_TRUE(nettest::PumpUntil([&] { return channel->IsConnect() && peer.Accepted(); }));
    }
    size_t PayloadCount() const {
        std::lock_guard lock(state->mutex);
        return state->payloads.size();
    }
    // The payloads the peer received, cut and checked as a reader does.
    std::vector<std::vector<uint8_t>> PeerPayloads() const {
        CircularBuffer recv, send;
        MemoryStream stream(65535);
        PacketParser parser(recv, send, stream);
        auto bytes = peer.Received();
        recv.Write(bytes.data(), 0, bytes.size());
        std::vector<std::vector<uint8_t>> out;
        while (parser.RecvHandle()) {
            auto& p = parser.GetPacket();
            out.emplace_back(p.GetBuffer(), p.GetBuffer() + p.Length());
        }
        return out;
    }

    struct Record {
        std::mutex mutex;
        std::vector<size_t> calls;
        std::vector<std::vector<uint8_t>> payloads;
        std::vector<int> errors;
    };
    RawPeer peer;
    TService service;
    std::shared_ptr<TChannel> channel;
    std::shared_ptr<Record> state = std::make_shared<Record>();
};

}  // namespace

TEST_F(TChannelTest, PacketsOfOneReceiveReachABatchOwnerInOneCallInOrder) {
    Connect(true);
    std::vector<uint8_t> wire;
    for (size_t n = 0; n < 50; ++n) {
        auto framed = Framed(PayloadOf(n, 20 + n));
        wire.insert(wire.end(), framed.begin(), framed.end());
    }
    peer.Send(wire);
    ASSERT_TRUE(nettest::PumpUntil([&] { return PayloadCount() == 50; }));
    std::lock_guard lock(state->mutex);
    for (size_t n = 0; n < 50; ++n) ASSERT_EQ(state->payloads[n], PayloadOf(n, 20 + n)) << n;
    EXPECT_LT(state->calls.size(), 50u) << "one call per receive, not per packet";
    EXPECT_TRUE(state->errors.empty());
}

// The packets before a bad size reach the owner; then the channel ends with the parse error. Both kinds of
// owner (per packet, per receive) see the same.
class TChannelOwnerTest : public TChannelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TChannelOwnerTest, PacketsBeforeABadSizeArriveThenTheChannelEnds) {
    nettest::LogCapture log;
    Connect(GetParam());
    std::vector<uint8_t> wire;
    for (size_t n = 0; n < 3; ++n) {
        auto framed = Framed(PayloadOf(n, 12));
        wire.insert(wire.end(), framed.begin(), framed.end());
    }
    wire.insert(wire.end(), {1, 0, 3, 0});  // announces 3 bytes: less than its own header
    peer.Send(wire);
    ASSERT_TRUE(nettest::PumpUntil([&] {
        std::lock_guard lock(state->mutex);
        return !state->errors.empty();
    }));
    std::lock_guard lock(state->mutex);
    EXPECT_EQ(state->errors, std::vector<int>{MessageError::DataParser});
    ASSERT_EQ(state->payloads.size(), 3u);
    for (size_t n = 0; n < 3; ++n) EXPECT_EQ(state->payloads[n], PayloadOf(n, 12));
    EXPECT_TRUE(log.Contains("recv packet size error: 3"));
}

INSTANTIATE_TEST_SUITE_P(Owners, TChannelOwnerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Batch" : "PerPacket"; });

// Many packets, more chunks than one gathering write takes, sizes that straddle chunk ends: every byte
// arrives substituted and checked, in order.
TEST_F(TChannelTest, ALongRunOfSendsArrivesIntact) {
    Connect(true);
    constexpr size_t kCount = 3000;
    size_t expectedBytes = 0;
    for (size_t n = 0; n < kCount; ++n) {
        auto payload = PayloadOf(n, 1 + (n * 577) % 1500);
        expectedBytes += payload.size() + Wire::kInfoSize;
        channel->Send(payload.data(), payload.size());
    }
    ASSERT_TRUE(nettest::PumpUntil([&] { return peer.Received().size() >= expectedBytes; }, 20));
    auto payloads = PeerPayloads();
    ASSERT_EQ(payloads.size(), kCount);
    for (size_t n = 0; n < kCount; ++n) ASSERT_EQ(payloads[n], PayloadOf(n, 1 + (n * 577) % 1500)) << n;
    EXPECT_EQ(channel->PendingSend(), 0);
}

// An owner that holds up delivery (here: its first call waits until the peer has sent far more than the
// channel reads ahead) makes the reads wait; afterwards every packet arrives once and in order, and the
// peer's close is reported only behind them.
TEST_F(TChannelTest, AHeldUpOwnerPausesTheReadsAndLosesNothing) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto held = std::make_shared<std::atomic<bool>>(false);
    auto record = state;
    channel = std::static_pointer_cast<TChannel>(service.ConnectChannel(peer.Address()));
    channel->SetReadBatchCallback([record, release, held](AChannel&, const PayloadRef* payloads, size_t count, ByteVector&) {
        if (!held->exchange(true)) {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!*release && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        }
        std::lock_guard lock(record->mutex);
        for (size_t i = 0; i < count; ++i) record->payloads.emplace_back(payloads[i].data, payloads[i].data + payloads[i].size);
    });
    channel->SetErrorCallback([record](AChannel&, int code) {
        std::lock_guard lock(record->mutex);
        record->errors.push_back(code);
        record->calls.push_back(record->payloads.size());  // how many had arrived when the end was reported
    });
    channel->Start();
    ASSERT_TRUE(nettest::PumpUntil([&] { return channel->IsConnect() && peer.Accepted(); }));

    constexpr size_t kCount = 1500;  // about 2 MiB: many times what the channel reads ahead
    std::vector<uint8_t> wire;
    for (size_t n = 0; n < kCount; ++n) {
        auto framed = Framed(PayloadOf(n, 1400));
        wire.insert(wire.end(), framed.begin(), framed.end());
    }
    auto sent = std::make_shared<std::atomic<bool>>(false);
    peer.Send(std::move(wire), sent);
    ASSERT_TRUE(nettest::PumpUntil([&] { return held->load(); }));
    nettest::PumpUntil([&] { return sent->load(); }, 3);  // the system may hold less; the reads wait either way
    *release = true;
    ASSERT_TRUE(nettest::PumpUntil([&] { return sent->load(); }, 20));
    peer.Close();
    ASSERT_TRUE(nettest::PumpUntil([&] {
        std::lock_guard lock(record->mutex);
        return !record->errors.empty();
    }, 20));
    std::lock_guard lock(record->mutex);
    ASSERT_EQ(record->payloads.size(), kCount);
    for (size_t n = 0; n < kCount; ++n) ASSERT_EQ(record->payloads[n], PayloadOf(n, 1400)) << n;
    EXPECT_EQ(record->errors, std::vector<int>{MessageError::RemoteShut});
    EXPECT_EQ(record->calls, std::vector<size_t>{kCount}) << "the end comes behind the data";
}

TEST_F(TChannelTest, CloseSendsWhatIsQueuedBeforeTheChannelGoes) {
    Connect(true);
    for (size_t n = 0; n < 200; ++n) {
        auto payload = PayloadOf(n, 100);
        channel->Send(payload.data(), payload.size());
    }
    channel->Close();
    EXPECT_NO_THROW(channel->Send(PayloadOf(0, 10).data(), 10));  // closing: ignored
    ASSERT_TRUE(nettest::PumpUntil([&] { return channel->IsDisposed() && peer.Closed(); }, 10));
    auto payloads = PeerPayloads();
    ASSERT_EQ(payloads.size(), 200u);
    for (size_t n = 0; n < 200; ++n) EXPECT_EQ(payloads[n], PayloadOf(n, 100));
    EXPECT_EQ(service.ChannelCount(), 0u);
    EXPECT_THROW(channel->Send(PayloadOf(0, 10).data(), 10), std::runtime_error);
}
