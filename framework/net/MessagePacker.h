// MessagePacker: MPInfo <-> packet payload (the 12-byte command header and the body).
#pragma once

#include <memory>

#include "framework/message/MPInfo.h"
#include "framework/net/MemoryStream.h"

namespace TavoBasic::Net {

template <class T>
class IMessagePacker {
public:
    virtual ~IMessagePacker() = default;
    virtual MemoryStream& SerializeTo(const T& info) = 0;
    virtual std::shared_ptr<T> DeserializeFrom(const MemoryStream& stream) = 0;
    virtual void Dispose() = 0;
};

// One stream per packer, reused by every SerializeTo: the result is valid until the next call, so a packer
// is used by one thread at a time (its session's lock).
class MessagePacker : public IMessagePacker<MPInfo> {
public:
    MemoryStream& SerializeTo(const MPInfo& info) override;
    // Null for a payload shorter than the command header (a peer's malformed packet).
    std::shared_ptr<MPInfo> DeserializeFrom(const MemoryStream& stream) override;
    void Dispose() override;

    // The command header alone, for callers that keep the body where it is.
    struct Header {
        int32_t mainId = 0;
        int32_t subId = 0;
        uint32_t nTime = 0;
        uint32_t nIndex = 0;
    };
    static constexpr size_t kHeaderSize = 12;
    // False for a payload shorter than the header.
    static bool ReadHeader(const uint8_t* payload, size_t size, Header& header);
    static void WriteHeader(const Header& header, uint8_t* out);
    // DeserializeFrom on bytes; `nTimeReceive` is the receive time to record.
    static std::shared_ptr<MPInfo> Deserialize(const uint8_t* payload, size_t size, uint64_t nTimeReceive);

    // Writes header and body to `out` (length 12 + dataSize); for callers with their own buffers.
    static void WritePayload(const MPInfo& info, uint8_t* out);

private:
    MemoryStream m_Stream{1024};
};

}  // namespace TavoBasic::Net
