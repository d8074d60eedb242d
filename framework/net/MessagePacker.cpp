// The command header.
#include "framework/net/MessagePacker.h"

#include <cstring>

#include "framework/message/PacketFormat.h"
#include "framework/net/TimeHelper.h"

namespace TavoBasic::Net {

void MessagePacker::WritePayload(const MPInfo& info, uint8_t* out) {
    Wire::WriteU16(out + 0, static_cast<uint16_t>(info.mainId));
    Wire::WriteU16(out + 2, static_cast<uint16_t>(info.subId));
    Wire::WriteU32(out + 4, info.nTime);
    Wire::WriteU32(out + 8, info.nIndex);
    if (info.dataSize > 0) std::memcpy(out + Wire::kCommandSize, info.data.data(), static_cast<size_t>(info.dataSize));
}

MemoryStream& MessagePacker::SerializeTo(const MPInfo& info) {
    size_t size = Wire::kCommandSize + static_cast<size_t>(info.dataSize > 0 ? info.dataSize : 0);
    m_Stream.Clear();
    m_Stream.SetLength(size);
    WritePayload(info, m_Stream.GetBuffer());
    m_Stream.Seek(0);
    return m_Stream;
}

std::shared_ptr<MPInfo> MessagePacker::DeserializeFrom(const MemoryStream& stream) {
    if (stream.Length() < Wire::kCommandSize) return nullptr;
    const uint8_t* p = stream.GetBuffer();
    auto info = std::make_shared<MPInfo>();
    info->mainId = Wire::ReadU16(p + 0);
    info->subId = Wire::ReadU16(p + 2);
    info->nTime = Wire::ReadU32(p + 4);
    info->nIndex = Wire::ReadU32(p + 8);
    size_t body = stream.Length() - Wire::kCommandSize;
    info->data.assign(p + Wire::kCommandSize, p + Wire::kCommandSize + body);
    info->dataSize = static_cast<int64_t>(body);
    info->nTimeReceive = static_cast<uint64_t>(TimeHelper::Now(TimeHelper::S2T));
    return info;
}

void MessagePacker::Dispose() { m_Stream = MemoryStream(); }

}  // namespace TavoBasic::Net
