// Table substitution: a scalar loop; an AVX2 lookup that splits the 256-byte table into sixteen 16-byte
// rows, looks every byte up in all rows with byte shuffles on its low nibble, and picks the row with a
// blend tree on the high nibble's four bits (the rows are laid out once, at compile time); and, where the CPU
// has the AVX-512 byte permutes, a lookup of 64 bytes at a time in two 128-byte halves of the table, the top
// bit of each byte choosing the half.
#include "framework/net/ByteMapper.h"

#include <array>
#include <cstring>

#include "framework/message/PacketFormat.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SALON_X86 1
#endif

namespace TavoBasic::Net::ByteMapper {

namespace {

uint8_t Portable(const std::array<uint8_t, 256>& table, const uint8_t* src, uint8_t* data, size_t size, bool sumAfter) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        uint8_t before = src[i];
        uint8_t after = table[before];
        data[i] = after;
        sum += sumAfter ? after : before;
    }
    return static_cast<uint8_t>(sum);
}

#ifdef SALON_X86
// Row r of the table in both 128-bit lanes (a byte shuffle looks up inside its own lane only).
struct alignas(32) LookupRows {
    uint8_t bytes[16 * 32];
};
constexpr LookupRows BuildRows(const std::array<uint8_t, 256>& table) {
    LookupRows rows{};
    for (int r = 0; r < 16; ++r)
        for (int i = 0; i < 16; ++i) {
            rows.bytes[32 * r + i] = table[16 * r + i];
            rows.bytes[32 * r + 16 + i] = table[16 * r + i];
        }
    return rows;
}
constexpr LookupRows kSendRows = BuildRows(Wire::g_SendByteMap);
constexpr LookupRows kRecvRows = BuildRows(Wire::g_RecvByteMap);

// Unaligned loads from these give the byte masks of a short head (first n bytes) or an overlapping tail
// (last n bytes).
alignas(32) constexpr std::array<uint8_t, 64> kHeadMask = [] {
    std::array<uint8_t, 64> mask{};
    for (int i = 0; i < 32; ++i) mask[i] = 0xFF;
    return mask;
}();
alignas(32) constexpr std::array<uint8_t, 64> kTailMask = [] {
    std::array<uint8_t, 64> mask{};
    for (int i = 32; i < 64; ++i) mask[i] = 0xFF;
    return mask;
}();

// One 32-byte step. The blend tree is walked depth first so that only a handful of vectors are live.
#define SALON_ROW(r) _mm256_shuffle_epi8(_mm256_load_si256(rows + (r)), lo)
#define SALON_PAIR(r) _mm256_blendv_epi8(SALON_ROW(r), SALON_ROW((r) + 1), b4)
#define SALON_QUAD(r) _mm256_blendv_epi8(SALON_PAIR(r), SALON_PAIR((r) + 2), b5)
#define SALON_OCT(r) _mm256_blendv_epi8(SALON_QUAD(r), SALON_QUAD((r) + 4), b6)
__attribute__((target("avx2"), always_inline)) inline __m256i Lookup32(const __m256i* rows, __m256i x) {
    const __m256i lo = _mm256_and_si256(x, _mm256_set1_epi8(0x0F));
    // blendv takes bit 7 of each byte: bring bits 4, 5 and 6 of the byte up to it.
    const __m256i b4 = _mm256_slli_epi16(x, 3);
    const __m256i b5 = _mm256_slli_epi16(x, 2);
    const __m256i b6 = _mm256_slli_epi16(x, 1);
    return _mm256_blendv_epi8(SALON_OCT(0), SALON_OCT(8), x);
}
#undef SALON_OCT
#undef SALON_QUAD
#undef SALON_PAIR
#undef SALON_ROW

__attribute__((target("avx2"), always_inline)) inline __m256i Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"), always_inline)) inline void Store(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// `src` and `data` may be the same buffer.
__attribute__((target("avx2"))) uint8_t Avx2(const LookupRows& table, const uint8_t* src, uint8_t* data, size_t size,
                                             bool sumAfter) {
    const __m256i* rows = reinterpret_cast<const __m256i*>(table.bytes);
    const __m256i zero = _mm256_setzero_si256();
    if (size < 32) {
        // Through a padded block; the mask keeps the padding out of the sum.
        if (size == 0) return 0;
        alignas(32) uint8_t block[32] = {};
        std::memcpy(block, src, size);
        __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(block));
        __m256i y = Lookup32(rows, x);
        _mm256_store_si256(reinterpret_cast<__m256i*>(block), y);
        std::memcpy(data, block, size);
        __m256i counted = _mm256_and_si256(sumAfter ? y : x, Load(kHeadMask.data() + 32 - size));
        __m256i s = _mm256_sad_epu8(counted, zero);
        __m128i h = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
        return static_cast<uint8_t>(_mm_cvtsi128_si32(h) + _mm_extract_epi16(h, 4));
    }
    // The last 32 bytes are read before anything is written, so an in-place call can finish with a block that
    // overlaps the one before it.
    const __m256i xTail = Load(src + size - 32);
    __m256i sums = zero;
    size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        __m256i x0 = Load(src + i);
        __m256i x1 = Load(src + i + 32);
        __m256i y0 = Lookup32(rows, x0);
        __m256i y1 = Lookup32(rows, x1);
        Store(data + i, y0);
        Store(data + i + 32, y1);
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(sumAfter ? y0 : x0, zero));
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(sumAfter ? y1 : x1, zero));
    }
    if (i + 32 <= size) {
        __m256i x = Load(src + i);
        __m256i y = Lookup32(rows, x);
        Store(data + i, y);
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(sumAfter ? y : x, zero));
        i += 32;
    }
    if (i < size) {
        __m256i y = Lookup32(rows, xTail);
        Store(data + size - 32, y);
        __m256i counted = _mm256_and_si256(sumAfter ? y : xTail, Load(kTailMask.data() + (size - i)));
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(counted, zero));
    }
    __m128i h = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<uint8_t>(_mm_cvtsi128_si32(h) + _mm_extract_epi16(h, 4));
}

#define SALON_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Every byte of the 64 in `x` looked up in the table held in t0..t3 (64 entries each).
SALON_AVX512 inline __m512i Lookup64(__m512i t0, __m512i t1, __m512i t2, __m512i t3, __m512i x) {
    const __m512i lower = _mm512_permutex2var_epi8(t0, x, t1);  // bits 0..6 index 128 entries
    const __m512i upper = _mm512_permutex2var_epi8(t2, x, t3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), lower, upper);
}

// `src` and `data` may be the same buffer. A short block or the last one goes through masked loads and
// stores, which neither read nor write past the end.
SALON_AVX512 uint8_t Avx512(const std::array<uint8_t, 256>& table, const uint8_t* src, uint8_t* data, size_t size,
                            bool sumAfter) {
    const __m512i t0 = _mm512_loadu_si512(table.data());
    const __m512i t1 = _mm512_loadu_si512(table.data() + 64);
    const __m512i t2 = _mm512_loadu_si512(table.data() + 128);
    const __m512i t3 = _mm512_loadu_si512(table.data() + 192);
    const __m512i zero = _mm512_setzero_si512();
    __m512i sums = zero;
    size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const __m512i x = _mm512_loadu_si512(src + i);
        const __m512i y = Lookup64(t0, t1, t2, t3, x);
        _mm512_storeu_si512(data + i, y);
        sums = _mm512_add_epi64(sums, _mm512_sad_epu8(sumAfter ? y : x, zero));
    }
    if (i < size) {
        const __mmask64 k = ~0ULL >> (64 - (size - i));
        const __m512i x = _mm512_maskz_loadu_epi8(k, src + i);
        const __m512i y = _mm512_maskz_mov_epi8(k, Lookup64(t0, t1, t2, t3, x));
        _mm512_mask_storeu_epi8(data + i, k, y);
        sums = _mm512_add_epi64(sums, _mm512_sad_epu8(sumAfter ? y : x, zero));
    }
    // Summed through memory: the reduction intrinsic trips a false warning in this compiler's headers.
    alignas(64) uint64_t lanes[8];
    _mm512_store_si512(lanes, sums);
    uint64_t sum = 0;
    for (uint64_t lane : lanes) sum += lane;
    return static_cast<uint8_t>(sum);
}

// Two pieces (a header and a body, together at most 64 bytes) substituted into `dst` back to back in one
// vector: each piece is read with a masked load straight into its place in the register, so nothing is
// joined in memory first.
SALON_AVX512 uint8_t Avx512Joined(const std::array<uint8_t, 256>& table, const uint8_t* head, size_t headSize,
                                  const uint8_t* body, size_t bodySize, uint8_t* dst) {
    const __mmask64 headMask = headSize == 0 ? 0 : ~0ULL >> (64 - headSize);
    const size_t size = headSize + bodySize;
    const __mmask64 allMask = size == 0 ? 0 : ~0ULL >> (64 - size);
    const __mmask64 bodyMask = allMask & ~headMask;
    // Lanes below headSize are masked off, so the body's bytes are read from `body` on: nothing before it.
    const uint8_t* bodyLanes = bodySize > 0 ? body - headSize : head;
    const __m512i x = _mm512_mask_loadu_epi8(_mm512_maskz_loadu_epi8(headMask, head), bodyMask, bodyLanes);
    const __m512i y = Lookup64(_mm512_loadu_si512(table.data()), _mm512_loadu_si512(table.data() + 64),
                               _mm512_loadu_si512(table.data() + 128), _mm512_loadu_si512(table.data() + 192), x);
    _mm512_mask_storeu_epi8(dst, allMask, y);
    alignas(64) uint64_t lanes[8];  // summed through memory, as above
    _mm512_store_si512(lanes, _mm512_sad_epu8(x, _mm512_setzero_si512()));
    uint64_t sum = 0;
    for (uint64_t lane : lanes) sum += lane;
    return static_cast<uint8_t>(sum);
}

const bool kHasAvx2 = [] {
    __builtin_cpu_init();  // may run before the library's own constructor
    return __builtin_cpu_supports("avx2") != 0;
}();
const bool kHasAvx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}();
#else
constexpr bool kHasAvx2 = false;
constexpr bool kHasAvx512 = false;
#endif

}  // namespace

bool HasAvx2() { return kHasAvx2; }
bool HasAvx512() { return kHasAvx512; }

uint8_t MapPortable(uint8_t* data, size_t size) { return Portable(Wire::g_SendByteMap, data, data, size, false); }
uint8_t UnmapPortable(uint8_t* data, size_t size) { return Portable(Wire::g_RecvByteMap, data, data, size, true); }
uint8_t MapCopyPortable(const uint8_t* src, uint8_t* dst, size_t size) {
    return Portable(Wire::g_SendByteMap, src, dst, size, false);
}
uint8_t UnmapCopyPortable(const uint8_t* src, uint8_t* dst, size_t size) {
    return Portable(Wire::g_RecvByteMap, src, dst, size, true);
}

uint8_t MapCopy(const uint8_t* src, uint8_t* dst, size_t size) {
#ifdef SALON_X86
    if (kHasAvx512) return Avx512(Wire::g_SendByteMap, src, dst, size, false);
    if (kHasAvx2) return Avx2(kSendRows, src, dst, size, false);
#endif
    return Portable(Wire::g_SendByteMap, src, dst, size, false);
}

uint8_t MapCopyJoined(const uint8_t* head, size_t headSize, const uint8_t* body, size_t bodySize, uint8_t* dst) {
#ifdef SALON_X86
    if (kHasAvx512 && headSize + bodySize <= 64)
        return Avx512Joined(Wire::g_SendByteMap, head, headSize, body, bodySize, dst);
#endif
    uint8_t sum = headSize > 0 ? MapCopy(head, dst, headSize) : 0;
    if (bodySize > 0) sum = static_cast<uint8_t>(sum + MapCopy(body, dst + headSize, bodySize));
    return sum;
}

uint8_t UnmapCopy(const uint8_t* src, uint8_t* dst, size_t size) {
#ifdef SALON_X86
    if (kHasAvx512) return Avx512(Wire::g_RecvByteMap, src, dst, size, true);
    if (kHasAvx2) return Avx2(kRecvRows, src, dst, size, true);
#endif
    return Portable(Wire::g_RecvByteMap, src, dst, size, true);
}

uint8_t Map(uint8_t* data, size_t size) { return MapCopy(data, data, size); }
uint8_t Unmap(uint8_t* data, size_t size) { return UnmapCopy(data, data, size); }
uint8_t MapAvx2(uint8_t* data, size_t size) {
#ifdef SALON_X86
    if (kHasAvx2) return Avx2(kSendRows, data, data, size, false);
#endif
    return MapPortable(data, size);
}
uint8_t UnmapAvx2(uint8_t* data, size_t size) {
#ifdef SALON_X86
    if (kHasAvx2) return Avx2(kRecvRows, data, data, size, true);
#endif
    return UnmapPortable(data, size);
}
uint8_t MapAvx512(uint8_t* data, size_t size) {
#ifdef SALON_X86
    if (kHasAvx512) return Avx512(Wire::g_SendByteMap, data, data, size, false);
#endif
    return MapAvx2(data, size);
}
uint8_t UnmapAvx512(uint8_t* data, size_t size) {
#ifdef SALON_X86
    if (kHasAvx512) return Avx512(Wire::g_RecvByteMap, data, data, size, true);
#endif
    return UnmapAvx2(data, size);
}

}  // namespace TavoBasic::Net::ByteMapper
