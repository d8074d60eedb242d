// The typed put/get operations of VPacketBase and Packet's whole-buffer helpers.
#include "framework/message/VPacketBase.h"

#include <bit>
#include <cxxabi.h>

#include "framework/message/TCPDefine.h"

namespace TavoBasic::Net {

// Implements the byte-level layer under the message templates: each typed put or get converts one
// value to or from little-endian and moves it through PutBytes or GetBytes, which share the buffer
// pointers, start, nSize and _offset. A buffer has to be set first, by Reset or by the automatic
// form, since both rewind the offset. Packet's ByteArray pair sits on top, running a whole ToData
// into a fresh buffer.
std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name) ? name : type.name();
    // The demangler allocates its result with malloc, so it is released here, after the copy; free
    // accepts the null left by a failure.
    std::free(name);
    size_t colon = result.rfind("::");
    return colon == std::string::npos ? result : result.substr(colon + 2);
}

// `size` is the room on the way into ToData and the length afterwards. The buffer keeps its full
// 16364 bytes, so the caller must use `size`. A result of 0, which a body without fields also
// gives, counts as failure.
std::optional<std::vector<uint8_t>> Packet::ByteArray(int64_t& size) {
    std::vector<uint8_t> buffer(TCPDefine::SOCKET_TCP_PACKET);
    size = static_cast<int64_t>(buffer.size());
    int64_t written = ToData(buffer.data(), size);
    if (written > 0) {
        size = written;
        return buffer;
    }
    size = 0;
    XDebug::Log("data erro", 0x80000000u);
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> Packet::ByteArray() {
    int64_t size = 0;
    auto buffer = ByteArray(size);
    if (buffer) buffer->resize(static_cast<size_t>(size));
    return buffer;
}

void VPacketBase::LogNet(const std::string& text) { XDebug::LogError(text, LogHelper::Net); }

void VPacketBase::OnDeserialize(int64_t length) {
    if (length != _offset) LogNet(StringFormat("解包出错:{0}（长度不对应）:{1}|{2}", TypeName(), length, _offset));
}

void VPacketBase::Reset(uint8_t* data, int64_t size) {
    m_Write = data;
    arrcData = data;
    nSize = size;
    nMask = 0;
    _offset = 0;
    m_Overflow = false;
}

// With m_Write null, a put on a buffer opened for reading only sets m_Overflow.
void VPacketBase::Reset(const uint8_t* data, int64_t size) {
    m_Write = nullptr;
    arrcData = data;
    nSize = size;
    nMask = 0;
    _offset = 0;
    m_Overflow = false;
}

// Writes all `count` bytes or none. With nSize 10 and _offset 8, a 4-byte put would reach 12, so
// it sets m_Overflow and the offset stays 8. The flag holds until the next reset, and AutoToData
// turns it into a result of 0.
void VPacketBase::PutBytes(const void* bytes, size_t count) {
    if (m_Write == nullptr || (nSize > 0 && _offset + static_cast<int64_t>(count) > nSize)) {
        m_Overflow = true;
        return;
    }
    // `start` places a nested message inside the shared buffer, while _offset and nSize count from
    // that message's own beginning; hence it appears in the address but not in the room check.
    std::memcpy(m_Write + start + _offset, bytes, count);
    _offset += static_cast<int64_t>(count);
}

// Bytes beyond the body (a short packet from a peer) read as zero instead of past the buffer; the
// offset still advances so that OnDeserialize reports the mismatch.
void VPacketBase::GetBytes(void* bytes, size_t count) {
    auto* out = static_cast<uint8_t*>(bytes);
    int64_t have = arrcData == nullptr ? 0 : nSize - _offset;
    if (have < 0) have = 0;
    // With 3 bytes left and 4 wanted, 3 are copied, the last is zeroed and the offset still moves
    // by 4.
    size_t take = have < static_cast<int64_t>(count) ? static_cast<size_t>(have) : count;
    if (take > 0) std::memcpy(out, arrcData + start + _offset, take);
    if (take < count) std::memset(out + take, 0, count - take);
    _offset += static_cast<int64_t>(count);
}

namespace {
template <class T>
void ToLittle(T value, uint8_t* out) {
    using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                      std::conditional_t<sizeof(T) == 4, int32_t, int64_t>, T>>;
    // Shifting the unsigned bit pattern makes the wire order independent of the host: 1.0f is
    // 0x3F800000 and goes out as 00 00 80 3F.
    U raw = std::bit_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(raw >> (8 * i));
}
template <class T>
T FromLittle(const uint8_t* in) {
    using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                      std::conditional_t<sizeof(T) == 4, int32_t, int64_t>, T>>;
    U raw = 0;
    for (size_t i = 0; i < sizeof(T); ++i) raw |= static_cast<U>(static_cast<U>(in[i]) << (8 * i));
    return std::bit_cast<T>(raw);
}
}  // namespace

#define SALON_PUT_GET(Type)                       \
    void VPacketBase::DataPacket(Type value) {    \
        uint8_t bytes[sizeof(Type)];              \
        ToLittle<Type>(value, bytes);             \
        PutBytes(bytes, sizeof(Type));            \
    }                                             \
    void VPacketBase::DataPacketed(Type& value) { \
        uint8_t bytes[sizeof(Type)];              \
        GetBytes(bytes, sizeof(Type));            \
        value = FromLittle<Type>(bytes);          \
    }
SALON_PUT_GET(uint8_t)
SALON_PUT_GET(char16_t)
SALON_PUT_GET(int16_t)
SALON_PUT_GET(uint16_t)
SALON_PUT_GET(int32_t)
SALON_PUT_GET(uint32_t)
SALON_PUT_GET(int64_t)
SALON_PUT_GET(uint64_t)
SALON_PUT_GET(float)
SALON_PUT_GET(double)
#undef SALON_PUT_GET

void VPacketBase::DataPacket(bool value) { DataPacket(static_cast<uint8_t>(value ? 1 : 0)); }
// Any nonzero byte reads as true, although the put side writes only 0 or 1.
void VPacketBase::DataPacketed(bool& value) {
    uint8_t raw = 0;
    DataPacketed(raw);
    value = raw != 0;
}

// The wire length depends on the text: "AB" takes 6 bytes with its NUL, whatever `length` is.
// Without a NUL all `length` characters are written and the lack is logged.
void VPacketBase::StringPacket(const char16_t* chars, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        DataPacket(chars[i]);
        if (chars[i] == 0) return;
    }
    LogNet("StringPacket发现字符串无结尾字符");
}

// Elements after the NUL keep their earlier values. A body that ends early supplies zeros through
// GetBytes, which end the text.
void VPacketBase::StringPacketed(char16_t* chars, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        DataPacketed(chars[i]);
        if (chars[i] == 0) return;
    }
    LogNet("StringPacketed发现字符串无结尾字符");
}

void VPacketBase::AStringPacket(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        DataPacket(bytes[i]);
        if (bytes[i] == 0) return;
    }
    LogNet("AStringPacketed发现字符串无结尾字符");
}

void VPacketBase::AStringPacketed(uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        DataPacketed(bytes[i]);
        if (bytes[i] == 0) return;
    }
    LogNet("AStringPacketed发现字符串无结尾字符");
}

}  // namespace TavoBasic::Net
