// The command header.
#include "framework/net/MessagePacker.h"

#include <cstring>

#include "framework/message/PacketFormat.h"
#include "framework/net/TimeHelper.h"

namespace TavoBasic::Net {

// Converts between MPInfo and payload bytes: two 16-bit ids at offsets 0 and 2, nTime at 4, nIndex
// at 8 and the body from 12. ReadHeader and WriteHeader mirror each other and must keep the same
// offsets; the remaining conversions build on them. The assertion is needed because the body's
// offset is taken from kHeaderSize in some places and from Wire::kCommandSize in others.
static_assert(MessagePacker::kHeaderSize == Wire::kCommandSize);

// On false the header is left as it was.
bool MessagePacker::ReadHeader(const uint8_t* p, size_t size, Header& header) {
    if (size < kHeaderSize) return false;
    header.mainId = Wire::ReadU16(p + 0);
    header.subId = Wire::ReadU16(p + 2);
    header.nTime = Wire::ReadU32(p + 4);
    header.nIndex = Wire::ReadU32(p + 8);
    return true;
}

void MessagePacker::WriteHeader(const Header& header, uint8_t* out) {
    // Ids have to fit in 16 bits: 300 comes back as 300, while 65537 would come back as 1.
    Wire::WriteU16(out + 0, static_cast<uint16_t>(header.mainId));
    Wire::WriteU16(out + 2, static_cast<uint16_t>(header.subId));
    Wire::WriteU32(out + 4, header.nTime);
    Wire::WriteU32(out + 8, header.nIndex);
}

// The caller sizes `out`; a dataSize of zero or less writes the header alone.
void MessagePacker::WritePayload(const MPInfo& info, uint8_t* out) {
    WriteHeader(Header{info.mainId, info.subId, info.nTime, info.nIndex}, out);
    if (info.dataSize > 0) std::memcpy(out + Wire::kCommandSize, info.data.data(), static_cast<size_t>(info.dataSize));
}

std::shared_ptr<MPInfo> MessagePacker::Deserialize(const uint8_t* p, size_t size, uint64_t nTimeReceive) {
    Header header;
    if (!ReadHeader(p, size, header)) return nullptr;
    auto info = std::make_shared<MPInfo>();
    info->mainId = header.mainId;
    info->subId = header.subId;
    info->nTime = header.nTime;
    info->nIndex = header.nIndex;
    info->data.assign(p + kHeaderSize, p + size);
    info->dataSize = static_cast<int64_t>(size - kHeaderSize);
    info->nTimeReceive = nTimeReceive;
    return info;
}

MemoryStream& MessagePacker::SerializeTo(const MPInfo& info) {
    size_t size = Wire::kCommandSize + static_cast<size_t>(info.dataSize > 0 ? info.dataSize : 0);
    m_Stream.Clear();
    // Makes the buffer large enough first, because WritePayload stores into it directly and does
    // not go through the growing Write.
    m_Stream.SetLength(size);
    WritePayload(info, m_Stream.GetBuffer());
    m_Stream.Seek(0);
    return m_Stream;
}

std::shared_ptr<MPInfo> MessagePacker::DeserializeFrom(const MemoryStream& stream) {
    if (stream.Length() < Wire::kCommandSize) return nullptr;
    return Deserialize(stream.GetBuffer(), stream.Length(), static_cast<uint64_t>(TimeHelper::Now(TimeHelper::S2T)));
}

void MessagePacker::Dispose() { m_Stream = MemoryStream(); }

}  // namespace TavoBasic::Net
