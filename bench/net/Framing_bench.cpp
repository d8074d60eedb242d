// Framing cost: substitution plus check byte, the codec's own path beside the portable loop, measured
// against a bare AVX2 byte-shuffle lookup of the same table written for comparison (its rows laid out once,
// outside the timed loop; no check sum, no framing).
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/net/RatioReporter.h"
#include "framework/message/PacketFormat.h"
#include "framework/net/ByteMapper.h"
#include "framework/net/PacketParser.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SALON_BENCH_X86 1
#endif

using namespace TavoBasic::Net;

namespace {

std::vector<uint8_t> Payload(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    return data;
}

#ifdef SALON_BENCH_X86
// The reference: a different lookup from the codec's. Row r holds table row r xor-ed with row r-1 (rows 0 and 8
// as they are); shuffling row r with the byte minus 16r (saturating, so rows past the byte's own give zero)
// and xor-ing rows 0 up to the byte's high nibble telescopes to the table entry. The upper eight rows do the
// same on the byte with its top bit flipped.
struct alignas(32) ReferenceRows {
    uint8_t bytes[16 * 32];
};
ReferenceRows BuildReferenceRows(const std::array<uint8_t, 256>& table) {
    ReferenceRows rows{};
    for (int r = 0; r < 16; ++r)
        for (int i = 0; i < 16; ++i) {
            uint8_t v = table[16 * r + i];
            if (r % 8 != 0) v ^= table[16 * (r - 1) + i];
            rows.bytes[32 * r + i] = v;
            rows.bytes[32 * r + 16 + i] = v;
        }
    return rows;
}

// Written out so that the sixteen partial results stay in registers.
#define SALON_REF_ROW(r, v, k) \
    _mm256_shuffle_epi8(_mm256_load_si256(rows + (r)), _mm256_subs_epi8(v, _mm256_set1_epi8(static_cast<char>(k))))
__attribute__((target("avx2"), always_inline)) inline __m256i ReferenceLookup(const __m256i* rows, __m256i x) {
    const __m256i y = _mm256_xor_si256(x, _mm256_set1_epi8(static_cast<char>(0x80)));
    __m256i a0 = _mm256_shuffle_epi8(_mm256_load_si256(rows + 0), x);
    __m256i a1 = SALON_REF_ROW(1, x, 16), a2 = SALON_REF_ROW(2, x, 32), a3 = SALON_REF_ROW(3, x, 48);
    __m256i a4 = SALON_REF_ROW(4, x, 64), a5 = SALON_REF_ROW(5, x, 80), a6 = SALON_REF_ROW(6, x, 96);
    __m256i a7 = SALON_REF_ROW(7, x, 112);
    __m256i b0 = _mm256_shuffle_epi8(_mm256_load_si256(rows + 8), y);
    __m256i b1 = SALON_REF_ROW(9, y, 16), b2 = SALON_REF_ROW(10, y, 32), b3 = SALON_REF_ROW(11, y, 48);
    __m256i b4 = SALON_REF_ROW(12, y, 64), b5 = SALON_REF_ROW(13, y, 80), b6 = SALON_REF_ROW(14, y, 96);
    __m256i b7 = SALON_REF_ROW(15, y, 112);
    __m256i s0 = _mm256_xor_si256(_mm256_xor_si256(a0, a1), _mm256_xor_si256(a2, a3));
    __m256i s1 = _mm256_xor_si256(_mm256_xor_si256(a4, a5), _mm256_xor_si256(a6, a7));
    __m256i s2 = _mm256_xor_si256(_mm256_xor_si256(b0, b1), _mm256_xor_si256(b2, b3));
    __m256i s3 = _mm256_xor_si256(_mm256_xor_si256(b4, b5), _mm256_xor_si256(b6, b7));
    return _mm256_xor_si256(_mm256_xor_si256(s0, s1), _mm256_xor_si256(s2, s3));
}
#undef SALON_REF_ROW

__attribute__((target("avx2"), noinline)) void ReferenceMap(const ReferenceRows& table, const uint8_t* src, uint8_t* dst,
                                                            size_t size) {
    const __m256i* rows = reinterpret_cast<const __m256i*>(table.bytes);
    for (size_t i = 0; i + 32 <= size; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            ReferenceLookup(rows, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i))));
}
#endif

void VectorLookup(benchmark::State& state) {
#ifdef SALON_BENCH_X86
    if (!ByteMapper::HasAvx2()) {
        state.SkipWithError("no AVX2 on this CPU");
        return;
    }
    auto payload = Payload(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(payload.size());
    const ReferenceRows rows = BuildReferenceRows(Wire::g_SendByteMap);
    ReferenceMap(rows, payload.data(), out.data(), payload.size());
    for (size_t i = 0; i < payload.size(); ++i)
        if (out[i] != Wire::g_SendByteMap[payload[i]]) {
            state.SkipWithError("the reference lookup is wrong");
            return;
        }
    for (auto _ : state) {
        ReferenceMap(rows, payload.data(), out.data(), payload.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
#else
    state.SkipWithError("not an x86 CPU");
#endif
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

// The framer as the channel uses it.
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

constexpr int kSizes[] = {64, 1024, 16384};

void Sizes(benchmark::internal::Benchmark* b) {
    for (int size : kSizes) b->Arg(size);
}

}  // namespace

BENCHMARK(VectorLookup)->Apply(Sizes);
BENCHMARK(Encode<ByteMapper::MapCopy>)->Name("Encode")->Apply(Sizes);
BENCHMARK(Decode<ByteMapper::UnmapCopy>)->Name("Decode")->Apply(Sizes);
BENCHMARK(Encode<ByteMapper::MapCopyPortable>)->Name("EncodePortable")->Apply(Sizes);
BENCHMARK(Decode<ByteMapper::UnmapCopyPortable>)->Name("DecodePortable")->Apply(Sizes);
BENCHMARK(ParsePacket)->Apply(Sizes);
BENCHMARK(FrameIntoSendBuffer)->Apply(Sizes);

int main(int argc, char** argv) {
    std::vector<salon::bench::RatioPair> pairs;
    for (const char* figure : {"Encode", "Decode", "EncodePortable", "DecodePortable"})
        for (int size : kSizes)
            pairs.push_back({std::string(figure) + "/" + std::to_string(size), "VectorLookup/" + std::to_string(size)});
    return salon::bench::RunWithRatios(argc, argv, std::move(pairs), "bytes_per_second");
}
