// The framework's TCP wire format: the 4-byte info header, the 12-byte command header and the two
// substitution tables. The framer, netdump, gateway-sim and the fuzz targets all include this one header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace TavoBasic::Net::Wire {

// Info header: cbDataKind (1), cbCheckCode (1), wPacketSize (2, little-endian, the whole packet's length).
inline constexpr size_t kInfoSize = 4;
// Command header: main id (2), sub id (2), nTime (4), nIndex (4), little-endian.
inline constexpr size_t kCommandSize = 12;
inline constexpr size_t kHeadSize = kInfoSize + kCommandSize;
// Receive buffer of a channel, and the largest body a message is packed into.
inline constexpr size_t kSocketBuffer = 16384;
inline constexpr size_t kSocketPacket = kSocketBuffer - 20;
// wPacketSize is 16 bits, so no packet (header included) is longer than this.
inline constexpr size_t kMaxPacket = 65535;
inline constexpr size_t kMaxPayload = kMaxPacket - kInfoSize;

inline constexpr uint8_t DK_MAPPED = 0x01;
inline constexpr uint8_t DK_ENCRYPT = 0x02;
inline constexpr uint8_t DK_COMPRESS = 0x04;

// Offsets inside a packet.
inline constexpr size_t kKindOffset = 0;
inline constexpr size_t kCheckOffset = 1;
inline constexpr size_t kSizeOffset = 2;
inline constexpr size_t kMainOffset = 4;
inline constexpr size_t kSubOffset = 6;
inline constexpr size_t kTimeOffset = 8;
inline constexpr size_t kIndexOffset = 12;
inline constexpr size_t kBodyOffset = 16;

static_assert(kHeadSize == 16);
static_assert(kSocketPacket == 16364);
static_assert(kBodyOffset == kHeadSize && kIndexOffset + 4 == kBodyOffset);

namespace detail {
// A fixed shuffle of 0..255 (Fisher-Yates driven by a 32-bit xorshift with a fixed seed): the send table.
constexpr std::array<uint8_t, 256> MakeSendMap() {
    std::array<uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i);
    uint32_t state = 0x5A17C0DEu;
    for (int i = 255; i > 0; --i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        int j = static_cast<int>(state % static_cast<uint32_t>(i + 1));
        uint8_t t = map[i];
        map[i] = map[j];
        map[j] = t;
    }
    return map;
}
constexpr std::array<uint8_t, 256> Invert(const std::array<uint8_t, 256>& map) {
    std::array<uint8_t, 256> inverse{};
    for (int i = 0; i < 256; ++i) inverse[map[i]] = static_cast<uint8_t>(i);
    return inverse;
}
constexpr bool IsPermutation(const std::array<uint8_t, 256>& map) {
    std::array<bool, 256> seen{};
    for (int i = 0; i < 256; ++i) {
        if (seen[map[i]]) return false;
        seen[map[i]] = true;
    }
    return true;
}
constexpr bool AreInverse(const std::array<uint8_t, 256>& a, const std::array<uint8_t, 256>& b) {
    for (int i = 0; i < 256; ++i)
        if (b[a[i]] != i) return false;
    return true;
}
}  // namespace detail

// Payload byte -> wire byte.
inline constexpr std::array<uint8_t, 256> g_SendByteMap = detail::MakeSendMap();
// Wire byte -> payload byte.
inline constexpr std::array<uint8_t, 256> g_RecvByteMap = detail::Invert(g_SendByteMap);

static_assert(detail::IsPermutation(g_SendByteMap));
static_assert(detail::AreInverse(g_SendByteMap, g_RecvByteMap));
static_assert(detail::AreInverse(g_RecvByteMap, g_SendByteMap));

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace TavoBasic::Net::Wire
