// Messages per second on loopback, 64 bytes on the wire each, a batch of kBatch per round: the sessions
// against a fair echo written on Asio directly (FrameEcho.h), with 256 messages in flight and with the whole
// batch in flight. Every peer talks to the same echo server; the ratios to the fair echo are printed at
// the end. Beside it, the echo that hands every message to another thread through one callable each.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bench/net/FrameEcho.h"
#include "bench/net/RatioReporter.h"
#include "framework/net/MutilSession.h"
#include "framework/net/NetMgr.h"
#include "framework/net/SingleSession.h"
#include "platform/log/Log.h"

using namespace TavoBasic::Net;
using salon::bench::FairEchoClient;
using salon::bench::FrameEchoServer;

namespace {

constexpr int64_t kBatch = 20000;
constexpr int64_t kDepths[] = {256, kBatch};
constexpr size_t kBody = 64 - 16;  // info and command headers come off the 64 wire bytes

void Depths(benchmark::internal::Benchmark* b) {
    b->ArgName("depth");
    for (int64_t depth : kDepths) b->Arg(depth);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
}

void Echo(benchmark::State& state, bool handOff) {
    FrameEchoServer server(FrameEchoServer::Form::Plain);
    salon::bench::HandOffQueue queue;
    FairEchoClient client(server.Port(), handOff ? &queue : nullptr);
    if (!client.Connected()) {
        state.SkipWithError("connect failed");
        return;
    }
    for (auto _ : state)
        if (!client.Round(kBatch, state.range(0))) {
            state.SkipWithError("echoes missing");
            return;
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

void FairEcho(benchmark::State& state) { Echo(state, false); }
void FairEchoHandOff(benchmark::State& state) { Echo(state, true); }

// One session through NetMgr; the handler counts the echo and, below the batch, sends the next message.
void RunSession(benchmark::State& state, bool multi, int gateways, int sendCount) {
    platform::Log::SetConsole(false);
    std::vector<std::unique_ptr<FrameEchoServer>> servers;
    for (int i = 0; i < gateways; ++i)
        servers.push_back(std::make_unique<FrameEchoServer>(multi ? FrameEchoServer::Form::Gateway : FrameEchoServer::Form::Plain));
    NetMgr net;
    if (multi) {
        auto session = std::make_shared<MutilSession>(enSocketType::Game, &net.Service(), &net.Dispatch(), 5.f);
        MutilSession::AddressInfo info;
        uint16_t id = 1;
        for (auto& server : servers) info.address.push_back(GatewayAddress{id++, "127.0.0.1", server->Port()});
        info.sendCount = sendCount;
        net.AddSession(enSocketType::Game, session);
        session->SetAddress(info);
    } else {
        auto session = std::make_shared<SingleSession>(enSocketType::Game, &net.Service(), &net.Dispatch(), 5.f);
        net.AddSession(enSocketType::Game, session);
        session->SetAddress(IPEndPoint{"127.0.0.1", servers[0]->Port()});
    }
    const std::vector<uint8_t> body(kBody, 0x42);
    int64_t received = 0, sent = 0, target = 0;
    net.RegisterRequest(200, 2, enSocketType::Game, [&](const std::vector<uint8_t>&) {
        ++received;
        if (sent < target) {
            ++sent;
            net.SendPacket(body, 200, 2, enSocketType::Game);
        }
    });
    std::atomic<int> result{-5};
    net.GoConnect(enSocketType::Game, [&](int code) { result = code; });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (result.load() == -5 && std::chrono::steady_clock::now() < until) net.OnUpdate();
    // A multi-gateway session has every gateway registered before the first round.
    if (auto* session = dynamic_cast<MutilSession*>(net.GetSession(enSocketType::Game).get())) {
        auto registered = [&] {
            for (auto& c : session->GetConnects())
                if (!c.second) return false;
            return true;
        };
        while (!registered() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    }
    if (result.load() != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    // The first messages of a round go out in one loop: its time per message is the sending thread's own
    // cost of a send (with the whole batch in flight, most of the round's work on this thread).
    double firstSeconds = 0;
    int64_t firstCount = 0;
    for (auto _ : state) {
        target += kBatch;
        int64_t first = std::min(state.range(0), kBatch);
        const auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < first; ++i) {
            ++sent;
            net.SendPacket(body, 200, 2, enSocketType::Game);
        }
        firstSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        firstCount += first;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (received < target && std::chrono::steady_clock::now() < end) {
            net.OnUpdate();
            if (received < target) std::this_thread::yield();
        }
        if (received < target) {
            state.SkipWithError("echoes missing");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
    if (firstCount > 0) state.counters["send_ns"] = firstSeconds * 1e9 / static_cast<double>(firstCount);
    net.ClearAll();
    net.OnCLose();
}

void SingleSessionEcho(benchmark::State& state) { RunSession(state, false, 1, 1); }
void MutilSessionEcho(benchmark::State& state) { RunSession(state, true, 1, 1); }
void MutilSessionTwoCopies(benchmark::State& state) { RunSession(state, true, 2, 2); }

}  // namespace

BENCHMARK(FairEcho)->Apply(Depths);
BENCHMARK(FairEchoHandOff)->Apply(Depths);
BENCHMARK(SingleSessionEcho)->Apply(Depths);
BENCHMARK(MutilSessionEcho)->Apply(Depths);
BENCHMARK(MutilSessionTwoCopies)->Apply(Depths);

int main(int argc, char** argv) {
    std::vector<salon::bench::RatioPair> pairs;
    for (int64_t depth : kDepths) {
        std::string suffix = "/depth:" + std::to_string(depth);
        for (const char* figure : {"SingleSessionEcho", "MutilSessionEcho", "MutilSessionTwoCopies", "FairEchoHandOff"})
            pairs.push_back({figure + suffix, "FairEcho" + suffix});
    }
    return salon::bench::RunWithRatios(argc, argv, std::move(pairs), "items_per_second", 5);
}
