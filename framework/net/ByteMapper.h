// The payload substitution with its 8-bit check sum, in a portable form, an AVX2 form and an AVX-512 form
// that give the same bytes. Map(), MapCopy() and their inverses pick the fastest form the CPU has.
#pragma once

#include <cstddef>
#include <cstdint>

namespace TavoBasic::Net::ByteMapper {

// Replaces every byte b by g_SendByteMap[b] in place; returns the 8-bit sum of the original bytes.
uint8_t Map(uint8_t* data, size_t size);
// Replaces every byte by g_RecvByteMap[b] in place; returns the 8-bit sum of the restored bytes.
uint8_t Unmap(uint8_t* data, size_t size);

// Map() from `src` into `dst` (they may be the same buffer), saving the separate copy when framing.
uint8_t MapCopy(const uint8_t* src, uint8_t* dst, size_t size);
uint8_t UnmapCopy(const uint8_t* src, uint8_t* dst, size_t size);
// MapCopy() of `head` then `body` into `dst` back to back (a packet's command header and its body); returns
// the sum of both.
uint8_t MapCopyJoined(const uint8_t* head, size_t headSize, const uint8_t* body, size_t bodySize, uint8_t* dst);
uint8_t MapCopyPortable(const uint8_t* src, uint8_t* dst, size_t size);
uint8_t UnmapCopyPortable(const uint8_t* src, uint8_t* dst, size_t size);

uint8_t MapPortable(uint8_t* data, size_t size);
uint8_t UnmapPortable(uint8_t* data, size_t size);
// The AVX2 form in place (the portable one on a CPU without AVX2).
uint8_t MapAvx2(uint8_t* data, size_t size);
uint8_t UnmapAvx2(uint8_t* data, size_t size);
// The AVX-512 form (byte permutes) in place (the AVX2 one on a CPU without them).
uint8_t MapAvx512(uint8_t* data, size_t size);
uint8_t UnmapAvx512(uint8_t* data, size_t size);

bool HasAvx2();
bool HasAvx512();

}  // namespace TavoBasic::Net::ByteMapper
