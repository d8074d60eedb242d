// The framework's general services: a configuration record through XML and JSON, the HTTP
// channel's byte substitution, and a keyed request and reply over HTTP on 127.0.0.1.
#include <benchmark/benchmark.h>

#include <chrono>

#include <glm/vec3.hpp>

#include "framework/common/NetMgr.h"
#include "platform/serial/JsonRecord.h"
#include "platform/serial/XmlRecord.h"
#include "tests/platform/net/http/TestHttpServer.h"

namespace {

// Measures serialization, byte substitution and a network exchange, each in its own benchmark. The
// two record types list their members through Fields(), and the XML and JSON benchmarks share one
// generated shop, so their figures describe the same data. The read benchmarks prepare their text
// before the timed loop. The round trip runs a local server and a client in one process and
// depends on the server, the listener and the request using the same pair of numbers.
struct Slot {
    int32_t id = 0;
    std::string name = "slot";
    glm::vec3 at{1.0f, 2.0f, 3.0f};
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(Slot, id), SALON_FIELD(Slot, name), SALON_FIELD(Slot, at));
    }
};

// Holds a nested list of Slot records, so a pass over one shop also covers strings, floats and
// vectors inside list elements.
struct ShopCfg {
    std::string title = "shop";
    float rate = 0.25f;
    std::vector<Slot> slots;
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(ShopCfg, title), SALON_FIELD(ShopCfg, rate), SALON_FIELD(ShopCfg, slots));
    }
};

ShopCfg MakeShop(int slots) {
    ShopCfg shop;
    // Every slot differs: i = 3 gives id 3, name "slot3" and a first coordinate of 1.5.
    for (int i = 0; i < slots; ++i) shop.slots.push_back(Slot{i, "slot" + std::to_string(i), {i * 0.5f, 1.0f, -2.0f}});
    return shop;
}

void BM_XmlWrite(benchmark::State& state) {
    ShopCfg shop = MakeShop(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(platform::ToXmlString(shop, "ShopCfg", false));
}
BENCHMARK(BM_XmlWrite)->Arg(100);

void BM_XmlRead(benchmark::State& state) {
    const std::string text = platform::ToXmlString(MakeShop(static_cast<int>(state.range(0))), "ShopCfg", false);
    for (auto _ : state) {
        // A fresh record each time, so a read starts from the defaults and an empty slot list, not
        // from the last result.
        ShopCfg shop;
        benchmark::DoNotOptimize(platform::FromXmlString(text, shop));
    }
    // Total bytes are iterations times the text's length, which turns the time into parsing
    // throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XmlRead)->Arg(100);

void BM_JsonWrite(benchmark::State& state) {
    ShopCfg shop = MakeShop(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(platform::ToJsonString(shop));
}
BENCHMARK(BM_JsonWrite)->Arg(100);

void BM_JsonRead(benchmark::State& state) {
    const std::string text = platform::ToJsonString(MakeShop(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        ShopCfg shop;
        benchmark::DoNotOptimize(platform::FromJsonString(text, shop));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonRead)->Arg(100);

void BM_SendSubstitution(benchmark::State& state) {
    std::vector<uint8_t> body(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        TavoBasic::Common::NetMgr::HandleSendData(body);
        // Makes the compiler assume memory is observed here, so the substitution's stores cannot
        // be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// 64 << 10 is 65,536 bytes per pass.
BENCHMARK(BM_SendSubstitution)->Arg(64 << 10);

// One Quest and its reply per iteration, the channel polled the way a frame loop would.
void BM_QuestRoundTrip(benchmark::State& state) {
    using TavoBasic::Common::NetMgr;
    salon_test::TestHttpServer server([](const salon_test::TestHttpServer::Request&) {
        std::string reply;
        // Must be built from the same 3 and 7 as the listener and the Quest call below.
        uint32_t key = NetMgr::Key(3, 7);
        // The reply opens with the key's four bytes, lowest first, each looked up in the send map.
        // A key of 0x01020304 would send the entries for 04, 03, 02 and 01.
        for (int i = 0; i < 4; ++i) reply.push_back(static_cast<char>(NetMgr::g_SendByteMap[(key >> (8 * i)) & 0xFF]));
        reply += "ok";
        return salon_test::TestHttpServer::Response{200, reply};
    });
    NetMgr net(server.BaseUrl());
    int replies = 0;
    net.RegisterListener(3, 7, [&](const std::vector<uint8_t>&) { ++replies; });
    for (auto _ : state) {
        // Progress is judged against this snapshot, so one iteration ends when its own listener
        // call has raised the count.
        const int before = replies;
        net.Quest(3, 7, std::vector<uint8_t>(64, 1));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (replies == before && std::chrono::steady_clock::now() < deadline) {
            net.webchannel().Wait(5);
            net.OnUpdate();
        }
        // Reached without a new reply only when the deadline passed; the error is recorded and the
        // loop left, so a dead channel costs one wait, not 200.
        if (replies == before) {
            state.SkipWithError("no reply within 5 s");
            break;
        }
    }
}
BENCHMARK(BM_QuestRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
