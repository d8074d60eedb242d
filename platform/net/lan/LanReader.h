// LanReader: bounds-checked little-endian reads over a received message's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::net {

// A read past the end yields zeros and an empty span and clears Ok(), so a handler checks once at
// the end instead of after every field.
class LanReader {
public:
    explicit LanReader(std::span<const uint8_t> bytes) : m_Bytes(bytes) {}

    uint8_t ReadByte() { return static_cast<uint8_t>(ReadLittle(1)); }
    uint16_t ReadUInt16() { return static_cast<uint16_t>(ReadLittle(2)); }
    int16_t ReadInt16() { return static_cast<int16_t>(ReadLittle(2)); }
    uint32_t ReadUInt32() { return static_cast<uint32_t>(ReadLittle(4)); }
    int32_t ReadInt32() { return static_cast<int32_t>(ReadLittle(4)); }
    std::span<const uint8_t> ReadBytes(std::size_t count) {
        if (!Take(count)) return {};
        return m_Bytes.subspan(m_Position - count, count);
    }

    bool Ok() const { return m_Ok; }
    std::size_t Position() const { return m_Position; }
    std::size_t Remaining() const { return m_Bytes.size() - m_Position; }

private:
    bool Take(std::size_t count) {
        if (!m_Ok || count > Remaining()) {
            m_Ok = false;
            return false;
        }
        m_Position += count;
        return true;
    }
    uint64_t ReadLittle(std::size_t size) {
        if (!Take(size)) return 0;
        uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value |= uint64_t{m_Bytes[m_Position - size + i]} << (8 * i);
        return value;
    }

    std::span<const uint8_t> m_Bytes;
    std::size_t m_Position = 0;
    bool m_Ok = true;
};

}  // namespace platform::net
