// Framing cost: substitution plus check byte, portable loop beside the AVX2 lookup.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "framework/net/ByteMapper.h"
#include "framework/net/PacketParser.h"

using namespace TavoBasic::Net;

namespace {

std::vector<uint8_t> Payload(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    return data;
}

template <uint8_t (*MapFn)(uint8_t*, size_t)>
void Encode(benchmark::State& state) {
    auto payload = Payload(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(payload.size() + 4);
    for (auto _ : state) {
        std::copy(payload.begin(), payload.end(), out.begin() + 4);
        uint8_t sum = MapFn(out.data() + 4, payload.size());
        out[0] = 1;
        out[1] = static_cast<uint8_t>(-sum);
        out[2] = static_cast<uint8_t>(out.size());
        out[3] = static_cast<uint8_t>(out.size() >> 8);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

template <uint8_t (*MapFn)(uint8_t*, size_t), uint8_t (*UnmapFn)(uint8_t*, size_t)>
void Decode(benchmark::State& state) {
    auto payload = Payload(static_cast<size_t>(state.range(0)));
    uint8_t check = static_cast<uint8_t>(-MapFn(payload.data(), payload.size()));
    std::vector<uint8_t> work(payload.size());
    bool ok = true;
    for (auto _ : state) {
        std::copy(payload.begin(), payload.end(), work.begin());
        ok &= static_cast<uint8_t>(UnmapFn(work.data(), work.size()) + check) == 0;
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    if (!ok) state.SkipWithError("check byte mismatch");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The substitution alone, in place on one buffer (no copy): the kernel's own speed.
template <uint8_t (*MapFn)(uint8_t*, size_t)>
void MapInPlace(benchmark::State& state) {
    auto payload = Payload(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(MapFn(payload.data(), payload.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The framer as the channel uses it (dispatching on size and CPU).
void FrameIntoSendBuffer(benchmark::State& state) {
    auto payload = Payload(static_cast<size_t>(state.range(0)));
    CircularBuffer recv, send;
    MemoryStream stream;
    PacketParser parser(recv, send, stream);
    for (auto _ : state) {
        parser.SendHandle(payload.data(), payload.size());
        send.Clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(Encode<ByteMapper::MapPortable>)->Name("Encode/Portable")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(Encode<ByteMapper::MapAvx2>)->Name("Encode/Avx2")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(Decode<ByteMapper::MapPortable, ByteMapper::UnmapPortable>)->Name("Decode/Portable")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(Decode<ByteMapper::MapPortable, ByteMapper::UnmapAvx2>)->Name("Decode/Avx2")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(MapInPlace<ByteMapper::MapPortable>)->Name("MapInPlace/Portable")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(MapInPlace<ByteMapper::MapAvx2>)->Name("MapInPlace/Avx2")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(MapInPlace<ByteMapper::UnmapAvx2>)->Name("UnmapInPlace/Avx2")->Arg(64)->Arg(1024)->Arg(16384);
// Framing a payload into a packet buffer in one pass (what the channel's framer does).
void FrameCopy(benchmark::State& state) {
    auto payload = Payload(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(payload.size() + 4);
    for (auto _ : state) {
        PacketParser::Frame(payload.data(), payload.size(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(FrameCopy)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(FrameIntoSendBuffer)->Arg(64)->Arg(1024)->Arg(16384);
