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

// Framing encode: payload bytes substituted into the packet buffer in one pass, check byte summed.
template <uint8_t (*MapCopyFn)(const uint8_t*, uint8_t*, size_t)>
void Encode(benchmark::State& state) {
    auto payload = Payload(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(payload.size() + 4);
    for (auto _ : state) {
        uint8_t sum = MapCopyFn(payload.data(), out.data() + 4, payload.size());
        out[0] = 1;
        out[1] = static_cast<uint8_t>(-sum);
        out[2] = static_cast<uint8_t>(out.size());
        out[3] = static_cast<uint8_t>(out.size() >> 8);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Framing decode: wire bytes restored into the payload buffer in one pass, check byte verified.
template <uint8_t (*UnmapCopyFn)(const uint8_t*, uint8_t*, size_t)>
void Decode(benchmark::State& state) {
    auto wire = Payload(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> restored(wire.size());
    uint8_t check = static_cast<uint8_t>(-ByteMapper::UnmapCopyPortable(wire.data(), restored.data(), wire.size()));
    bool ok = true;
    for (auto _ : state) {
        ok &= static_cast<uint8_t>(UnmapCopyFn(wire.data(), restored.data(), wire.size()) + check) == 0;
        benchmark::DoNotOptimize(restored.data());
        benchmark::ClobberMemory();
    }
    if (!ok) state.SkipWithError("check byte mismatch");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The parser's whole receive path for one packet: header, queue, restore, check.
void ParsePacket(benchmark::State& state) {
    auto payload = Payload(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> packet(payload.size() + 4);
    PacketParser::Frame(payload.data(), payload.size(), packet.data());
    CircularBuffer recv, send;
    MemoryStream stream(65535);
    PacketParser parser(recv, send, stream);
    for (auto _ : state) {
        recv.Write(packet.data(), 0, packet.size());
        if (!parser.RecvHandle()) state.SkipWithError("not parsed");
        benchmark::DoNotOptimize(parser.GetPacket().GetBuffer());
    }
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

BENCHMARK(Encode<ByteMapper::MapCopyPortable>)->Name("Encode/Portable")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(Encode<ByteMapper::MapCopy>)->Name("Encode/Avx2")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(Decode<ByteMapper::UnmapCopyPortable>)->Name("Decode/Portable")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(Decode<ByteMapper::UnmapCopy>)->Name("Decode/Avx2")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(ParsePacket)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(MapInPlace<ByteMapper::MapPortable>)->Name("MapInPlace/Portable")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(MapInPlace<ByteMapper::MapAvx2>)->Name("MapInPlace/Avx2")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(MapInPlace<ByteMapper::UnmapAvx2>)->Name("UnmapInPlace/Avx2")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(FrameIntoSendBuffer)->Arg(64)->Arg(1024)->Arg(16384);
