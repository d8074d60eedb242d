// LanWriter: a reusable little-endian byte builder for LAN messages (the caller writes the prefix).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace platform::net {

class LanWriter {
public:
    // Rewinds without giving back the memory, so one writer serves every message.
    void SeekZero() { m_Bytes.clear(); }

    void Write(uint8_t value) { m_Bytes.push_back(value); }
    void Write(int16_t value) { WriteLittle(static_cast<uint16_t>(value)); }
    void Write(uint16_t value) { WriteLittle(value); }
    void Write(int32_t value) { WriteLittle(static_cast<uint32_t>(value)); }
    void Write(uint32_t value) { WriteLittle(value); }
    void WriteBytes(const uint8_t* data, std::size_t size) {
        if (size > 0) m_Bytes.insert(m_Bytes.end(), data, data + size);
    }

    const uint8_t* Data() const { return m_Bytes.data(); }
    std::size_t Size() const { return m_Bytes.size(); }
    std::span<const uint8_t> Bytes() const { return m_Bytes; }

private:
    template <class T>
    void WriteLittle(T value) {
        for (std::size_t i = 0; i < sizeof(T); ++i) m_Bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    std::vector<uint8_t> m_Bytes;
};

}  // namespace platform::net
