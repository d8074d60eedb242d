// Framing on the TCP stream.
#include "framework/net/PacketParser.h"

#include <cstring>
#include <stdexcept>

#include "framework/message/PacketFormat.h"
#include "framework/net/ByteMapper.h"
#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

PacketParser::PacketParser(CircularBuffer& recv, CircularBuffer& send, MemoryStream& stream)
    : recvBuffer(recv), sendBuffer(send), memoryStream(stream) {}

void PacketParser::Frame(const uint8_t* payload, size_t length, uint8_t* out) {
    uint8_t sum = ByteMapper::MapCopy(payload, out + Wire::kInfoSize, length);
    out[Wire::kKindOffset] = Wire::DK_MAPPED;
    out[Wire::kCheckOffset] = static_cast<uint8_t>(-sum);
    Wire::WriteU16(out + Wire::kSizeOffset, static_cast<uint16_t>(length + Wire::kInfoSize));
}

bool PacketParser::SendHandle(const MemoryStream& stream) { return SendHandle(stream.GetBuffer(), stream.Length()); }

bool PacketParser::SendHandle(const uint8_t* payload, size_t length) {
    if (length + Wire::kInfoSize > Wire::kMaxPacket)
        throw std::runtime_error(StringFormat("send packet too large: {0}", length));
    // Frame in a small stack buffer for typical messages; larger ones in a scratch vector.
    thread_local std::vector<uint8_t> scratch;
    if (scratch.size() < length + Wire::kInfoSize) scratch.resize(length + Wire::kInfoSize);
    Frame(payload, length, scratch.data());
    sendinfo.cbDataKind = scratch[0];
    sendinfo.cbCheckCode = scratch[1];
    sendinfo.wPacketSize = static_cast<uint16_t>(length + Wire::kInfoSize);
    sendBuffer.Write(scratch.data(), 0, length + Wire::kInfoSize);
    return true;
}

bool PacketParser::RecvHandle() {
    if (isOK) return true;
    while (true) {
        if (state == ParserState::PacketSize) {
            if (recvBuffer.Length() < static_cast<int64_t>(Wire::kInfoSize)) return false;
            uint8_t head[Wire::kInfoSize];
            recvBuffer.Read(head, sizeof(head), 0, sizeof(head));
            recinfo.cbDataKind = head[0];
            recinfo.cbCheckCode = head[1];
            uint16_t size = Wire::ReadU16(head + 2);
            if (size < Wire::kInfoSize) throw std::runtime_error(StringFormat("recv packet size error: {0}", size));
            recinfo.wPacketSize = static_cast<uint16_t>(size - Wire::kInfoSize);
            state = ParserState::PacketBody;
        }
        if (recvBuffer.Length() < recinfo.wPacketSize) return false;
        memoryStream.Clear();
        memoryStream.SetLength(recinfo.wPacketSize);
        // Unmapping while copying out of the queue saves a pass over the payload.
        uint8_t sum = 0;
        bool mapped = (recinfo.cbDataKind & Wire::DK_MAPPED) != 0;
        recvBuffer.ReadInto(memoryStream.GetBuffer(), recinfo.wPacketSize, [&](const uint8_t* src, uint8_t* dst, size_t n) {
            if (mapped)
                sum = static_cast<uint8_t>(sum + ByteMapper::UnmapCopy(src, dst, n));
            else
                std::memcpy(dst, src, n);
        });
        memoryStream.Seek(0);
        bool ok = !mapped || UnmapperBuffer(sum);
        state = ParserState::PacketSize;
        isOK = ok;
        m_Rejected = !ok;
        return isOK;
    }
}

// `sum` is the 8-bit sum of the restored payload bytes.
bool PacketParser::UnmapperBuffer(uint8_t sum) {
    if (static_cast<uint8_t>(sum + recinfo.cbCheckCode) == 0) return true;
    XDebug::LogError(StringFormat("UnmapperBuffer error cbDataKind:{0} cbCheckCode:{1} wPacketSize{2}",
                                  static_cast<int>(recinfo.cbDataKind), static_cast<int>(recinfo.cbCheckCode),
                                  recinfo.wPacketSize),
                     LogHelper::Net);
    return false;
}

MemoryStream& PacketParser::GetPacket() {
    isOK = false;
    return memoryStream;
}

void PacketParser::Clear() {
    state = ParserState::PacketSize;
    isOK = false;
}

}  // namespace TavoBasic::Net
