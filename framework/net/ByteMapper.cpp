// Table substitution: a scalar loop, and an AVX2 lookup that splits the 256-byte table into sixteen 16-byte
// rows, looks every byte up in all rows with byte shuffles on its low nibble, and picks the row with a
// blend tree on the high nibble's four bits.
#include "framework/net/ByteMapper.h"

#include <array>

#include "framework/net/PacketFormat.h"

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

__attribute__((target("avx2"))) uint8_t Avx2(const std::array<uint8_t, 256>& table, const uint8_t* src, uint8_t* data,
                                             size_t size, bool sumAfter) {
    alignas(32) __m256i rows[16];
    for (int r = 0; r < 16; ++r)
        rows[r] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data() + 16 * r)));
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums = zero;
    size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
        __m256i y0 = Lookup32(rows, x0);
        __m256i y1 = Lookup32(rows, x1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + i), y0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + i + 32), y1);
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(sumAfter ? y0 : x0, zero));
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(sumAfter ? y1 : x1, zero));
    }
    for (; i + 32 <= size; i += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i y = Lookup32(rows, x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + i), y);
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(sumAfter ? y : x, zero));
    }
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    uint64_t sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    sum += Portable(table, src + i, data + i, size - i, sumAfter);
    return static_cast<uint8_t>(sum);
}
#endif

}  // namespace

bool HasAvx2() {
#ifdef SALON_X86
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

uint8_t MapPortable(uint8_t* data, size_t size) { return Portable(Wire::g_SendByteMap, data, data, size, false); }
uint8_t UnmapPortable(uint8_t* data, size_t size) { return Portable(Wire::g_RecvByteMap, data, data, size, true); }

uint8_t MapAvx2(uint8_t* data, size_t size) {
#ifdef SALON_X86
    if (HasAvx2()) return Avx2(Wire::g_SendByteMap, data, data, size, false);
#endif
    return MapPortable(data, size);
}

uint8_t UnmapAvx2(uint8_t* data, size_t size) {
#ifdef SALON_X86
    if (HasAvx2()) return Avx2(Wire::g_RecvByteMap, data, data, size, true);
#endif
    return UnmapPortable(data, size);
}

uint8_t UnmapCopy(const uint8_t* src, uint8_t* dst, size_t size) {
#ifdef SALON_X86
    if (size >= 64 && HasAvx2()) return Avx2(Wire::g_RecvByteMap, src, dst, size, true);
#endif
    return Portable(Wire::g_RecvByteMap, src, dst, size, true);
}

uint8_t MapCopyPortable(const uint8_t* src, uint8_t* dst, size_t size) {
    return Portable(Wire::g_SendByteMap, src, dst, size, false);
}

uint8_t UnmapCopyPortable(const uint8_t* src, uint8_t* dst, size_t size) {
    return Portable(Wire::g_RecvByteMap, src, dst, size, true);
}

uint8_t MapCopy(const uint8_t* src, uint8_t* dst, size_t size) {
#ifdef SALON_X86
    if (size >= 64 && HasAvx2()) return Avx2(Wire::g_SendByteMap, src, dst, size, false);
#endif
    return Portable(Wire::g_SendByteMap, src, dst, size, false);
}

// Short payloads are not worth loading the sixteen rows.
uint8_t Map(uint8_t* data, size_t size) { return size >= 64 ? MapAvx2(data, size) : MapPortable(data, size); }
uint8_t Unmap(uint8_t* data, size_t size) { return size >= 64 ? UnmapAvx2(data, size) : UnmapPortable(data, size); }

}  // namespace TavoBasic::Net::ByteMapper
