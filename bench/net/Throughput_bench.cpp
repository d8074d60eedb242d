// Messages per second on loopback: a plain Asio echo of 64-byte messages as the reference, beside a
// SingleSession against the simulated echo server and a MutilSession against simulated gateways. Every
// run sends a batch pipelined and waits until every echo has been handled.
#include <benchmark/benchmark.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/gateway-sim/GatewaySim.h"
#include "framework/net/MutilSession.h"
#include "framework/net/NetMgr.h"
#include "framework/net/SingleSession.h"
#include "platform/log/Log.h"

using namespace TavoBasic::Net;

namespace {

constexpr int kBatch = 20000;
constexpr size_t kWire = 64;                // bytes per message on the wire
constexpr size_t kBody = kWire - 4 - 12;    // info header and command header come off

// Reference: each 64-byte message read and written back on its own by an Asio server (Bulk: the server
// writes back whatever one read returned, so many messages travel per system call).
class AsioEcho {
public:
    explicit AsioEcho(bool bulk) : m_Bulk(bulk), m_Acceptor(m_Context, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        m_Acceptor.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
            if (ec) return;
            socket.set_option(asio::ip::tcp::no_delay(true));
            m_Peer = std::make_unique<asio::ip::tcp::socket>(std::move(socket));
            if (m_Bulk)
                ReadSome();
            else
                ReadOne();
        });
        m_Thread = std::thread([this] { m_Context.run(); });
    }
    ~AsioEcho() {
        m_Context.stop();
        m_Thread.join();
    }
    uint16_t Port() const { return m_Acceptor.local_endpoint().port(); }

private:
    void ReadOne() {
        asio::async_read(*m_Peer, asio::buffer(m_Message), [this](std::error_code ec, size_t) {
            if (ec) return;
            asio::async_write(*m_Peer, asio::buffer(m_Message), [this](std::error_code ec2, size_t) {
                if (!ec2) ReadOne();
            });
        });
    }
    void ReadSome() {
        m_Peer->async_read_some(asio::buffer(m_Bulk64k), [this](std::error_code ec, size_t n) {
            if (ec) return;
            asio::async_write(*m_Peer, asio::buffer(m_Bulk64k.data(), n), [this](std::error_code ec2, size_t) {
                if (!ec2) ReadSome();
            });
        });
    }
    bool m_Bulk;
    std::array<uint8_t, 65536> m_Bulk64k{};
    asio::io_context m_Context;
    asio::ip::tcp::acceptor m_Acceptor;
    std::unique_ptr<asio::ip::tcp::socket> m_Peer;
    std::array<uint8_t, kWire> m_Message{};
    std::thread m_Thread;
};

// The client writes the batch from its own thread, one message per write as a session's caller would,
// while the main thread reads the echoes.
void PlainAsioEcho(benchmark::State& state) {
    AsioEcho server(state.range(0) != 0);
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.Port()));
    socket.set_option(asio::ip::tcp::no_delay(true));
    std::array<uint8_t, kWire> message{};
    std::vector<uint8_t> sink(64 * 1024);
    for (auto _ : state) {
        std::thread writer([&] {
            for (int i = 0; i < kBatch; ++i) asio::write(socket, asio::buffer(message));
        });
        size_t want = kWire * kBatch, got = 0;
        while (got < want) got += socket.read_some(asio::buffer(sink.data(), std::min(sink.size(), want - got)));
        writer.join();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

void Pump(NetMgr& net, const std::atomic<int>& counter, int target) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (counter.load() < target && std::chrono::steady_clock::now() < end) {
        net.OnUpdate();
        std::this_thread::yield();
    }
}

void RunSession(benchmark::State& state, bool multi, int gateways, int sendCount) {
    platform::Log::SetConsole(false);
    salon::tools::GatewaySim sim;
    salon::tools::GatewaySimOptions options;
    options.plain = !multi;
    for (int i = 0; i < gateways; ++i) options.listen.push_back("127.0.0.1:0");
    std::string error;
    if (!sim.Start(options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    NetMgr net;
    std::shared_ptr<Session> session;
    if (multi) {
        auto s = std::make_shared<MutilSession>(enSocketType::Game, &net.Service(), &net.Dispatch(), 5.f);
        MutilSession::AddressInfo info;
        uint16_t id = 1;
        for (auto& a : sim.Addresses()) info.address.push_back(GatewayAddress{id++, a.address, a.port});
        info.sendCount = sendCount;
        net.AddSession(enSocketType::Game, s);
        s->SetAddress(info);
        session = s;
    } else {
        auto s = std::make_shared<SingleSession>(enSocketType::Game, &net.Service(), &net.Dispatch(), 5.f);
        net.AddSession(enSocketType::Game, s);
        s->SetAddress(sim.Addresses()[0]);
        session = s;
    }
    std::atomic<int> received{0};
    net.RegisterRequest(200, 2, enSocketType::Game, [&](const std::vector<uint8_t>&) { ++received; });
    std::atomic<int> result{-5};
    net.GoConnect(enSocketType::Game, [&](int code) { result = code; });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (result.load() == -5 && std::chrono::steady_clock::now() < end) net.OnUpdate();
    if (result.load() != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    std::vector<uint8_t> body(kBody, 0x42);
    int target = 0;
    for (auto _ : state) {
        target += kBatch;
        for (int i = 0; i < kBatch; ++i) net.SendPacket(body, 200, 2, enSocketType::Game);
        Pump(net, received, target);
    }
    if (received.load() < target) state.SkipWithError("echoes missing");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
    net.ClearAll();
    net.OnCLose();
    sim.Stop();
}

void SingleSessionEcho(benchmark::State& state) { RunSession(state, false, 1, 1); }
void MutilSessionEcho(benchmark::State& state) { RunSession(state, true, 1, 1); }
void MutilSessionTwoCopies(benchmark::State& state) { RunSession(state, true, 2, 2); }

}  // namespace

BENCHMARK(PlainAsioEcho)->ArgName("bulk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(SingleSessionEcho)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(MutilSessionEcho)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(MutilSessionTwoCopies)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
