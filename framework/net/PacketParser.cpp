// Framing on the TCP stream.
#include "framework/net/PacketParser.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "framework/net/ByteMapper.h"
#include "framework/net/PacketFormat.h"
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

bool PacketParser::SendHandle(const uint8_t* payload, size_t length) { return SendHandle(payload, length, nullptr, 0); }

bool PacketParser::SendHandle(const uint8_t* head, size_t headSize, const uint8_t* body, size_t bodySize) {
    const size_t length = headSize + bodySize;
    if (length + Wire::kInfoSize > Wire::kMaxPacket)
        throw std::runtime_error(StringFormat("send packet too large: {0}", length));
    const size_t packet = length + Wire::kInfoSize;
    // Framed in place at the end of the send buffer when it fits there; else through a scratch buffer.
    uint8_t* out = sendBuffer.TailSpan(packet);
    const bool direct = out != nullptr;
    thread_local std::vector<uint8_t> scratch;
    if (!direct) {
        if (scratch.size() < packet) scratch.resize(packet);
        out = scratch.data();
    }
    if (headSize > 0) std::memcpy(out + Wire::kInfoSize, head, headSize);
    if (bodySize > 0) std::memcpy(out + Wire::kInfoSize + headSize, body, bodySize);
    uint8_t sum = ByteMapper::Map(out + Wire::kInfoSize, length);
    out[Wire::kKindOffset] = Wire::DK_MAPPED;
    out[Wire::kCheckOffset] = static_cast<uint8_t>(-sum);
    Wire::WriteU16(out + Wire::kSizeOffset, static_cast<uint16_t>(packet));
    sendinfo.cbDataKind = Wire::DK_MAPPED;
    sendinfo.cbCheckCode = out[Wire::kCheckOffset];
    sendinfo.wPacketSize = static_cast<uint16_t>(packet);
    if (direct)
        sendBuffer.CommitTail(packet);
    else
        sendBuffer.Write(out, 0, packet);
    return true;
}

bool PacketParser::PayloadReady() {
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
    return recvBuffer.Length() >= recinfo.wPacketSize;
}

bool PacketParser::TakePayload(uint8_t* out) {
    // Unmapping while copying out of the queue saves a pass over the payload.
    uint8_t sum = 0;
    const bool mapped = (recinfo.cbDataKind & Wire::DK_MAPPED) != 0;
    recvBuffer.ReadInto(out, recinfo.wPacketSize, [&](const uint8_t* src, uint8_t* dst, size_t n) {
        if (mapped)
            sum = static_cast<uint8_t>(sum + ByteMapper::UnmapCopy(src, dst, n));
        else
            std::memcpy(dst, src, n);
    });
    state = ParserState::PacketSize;
    const bool ok = !mapped || UnmapperBuffer(sum);
    m_Rejected = !ok;
    return ok;
}

bool PacketParser::RecvHandle() {
    if (isOK) return true;
    if (!PayloadReady()) return false;
    memoryStream.Clear();
    memoryStream.SetLength(recinfo.wPacketSize);
    isOK = TakePayload(memoryStream.GetBuffer());
    memoryStream.Seek(0);
    return isOK;
}

bool PacketParser::RecvHandleInto(uint8_t* out, size_t& size) {
    if (!PayloadReady()) return false;
    size = recinfo.wPacketSize;
    return TakePayload(out);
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
