// MemoryStream: a growable in-memory byte stream with a length and a position (the pooled stream kind).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace TavoBasic::Net {

class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(size_t capacity, std::string tag = {}) : m_Tag(std::move(tag)) { m_Buffer.resize(capacity); }

    // The whole backing buffer (at least Length() bytes).
    uint8_t* GetBuffer() { return m_Buffer.data(); }
    const uint8_t* GetBuffer() const { return m_Buffer.data(); }
    size_t Capacity() const { return m_Buffer.size(); }
    size_t Length() const { return m_Length; }
    // Grows the buffer when needed; the position is kept inside the new length.
    void SetLength(size_t length) {
        if (length > m_Buffer.size()) m_Buffer.resize(length);
        m_Length = length;
        if (m_Position > length) m_Position = length;
    }
    size_t Position() const { return m_Position; }
    void Seek(size_t position) { m_Position = position; }
    // Writes at the position, extending the length.
    void Write(const uint8_t* data, size_t count) {
        if (m_Position + count > m_Buffer.size()) m_Buffer.resize(std::max(m_Position + count, m_Buffer.size() * 2));
        if (count > 0) std::memcpy(m_Buffer.data() + m_Position, data, count);
        m_Position += count;
        if (m_Position > m_Length) m_Length = m_Position;
    }
    void Clear() {
        m_Length = 0;
        m_Position = 0;
    }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }

private:
    std::vector<uint8_t> m_Buffer;
    size_t m_Length = 0;
    size_t m_Position = 0;
    std::string m_Tag;
};

}  // namespace TavoBasic::Net
