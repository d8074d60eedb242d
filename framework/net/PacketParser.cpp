// Framing on the TCP stream.
#include "framework/net/PacketParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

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

bool PacketParser::SendHandle(const uint8_t* payload, size_t length) { return SendHandle(payload, length, nullptr, 0); }

namespace {

// The send buffer's lines a few packets ahead were last touched by the socket's side: asking for them with
// write intent now means writing them later does not wait for them. A hint only: any address will do.
inline void PrefetchAhead(const uint8_t* at) {
#if defined(__x86_64__)
    const auto ahead = reinterpret_cast<std::uintptr_t>(at) + 512;
    asm volatile("prefetchw (%0)\n\tprefetchw 64(%0)" ::"r"(ahead));
#else
    (void)at;
#endif
}

// Appends one packet of `length` payload bytes to `send`: framed in place at the end of the buffer when it
// fits there, else through a scratch buffer. fill(payload) writes the payload and returns the sum its check
// byte must cancel; the header, and the copy kept in `info`, are written here.
template <class Fill>
void AppendPacket(CircularBuffer& send, PacketParser::HeadInfo& info, size_t length, Fill fill) {
    if (length + Wire::kInfoSize > Wire::kMaxPacket)
        throw std::runtime_error(StringFormat("send packet too large: {0}", length));
    const size_t packet = length + Wire::kInfoSize;
    uint8_t* out = send.TailSpan(packet);
    const bool direct = out != nullptr;
    if (direct) PrefetchAhead(out);
    thread_local std::vector<uint8_t> scratch;
    if (!direct) {
        if (scratch.size() < packet) scratch.resize(packet);
        out = scratch.data();
    }
    const uint8_t sum = fill(out + Wire::kInfoSize);
    out[Wire::kKindOffset] = Wire::DK_MAPPED;
    out[Wire::kCheckOffset] = static_cast<uint8_t>(-sum);
    Wire::WriteU16(out + Wire::kSizeOffset, static_cast<uint16_t>(packet));
    info.cbDataKind = Wire::DK_MAPPED;
    info.cbCheckCode = out[Wire::kCheckOffset];
    info.wPacketSize = static_cast<uint16_t>(packet);
    if (direct)
        send.CommitTail(packet);
    else
        send.Write(out, 0, packet);
}

}  // namespace

bool PacketParser::SendHandle(const uint8_t* head, size_t headSize, const uint8_t* body, size_t bodySize) {
    // The substitution reads from the caller's bytes and only writes the send buffer: its memory was last
    // touched by the sending side of the socket, and reading back what was just stored there would wait for it.
    AppendPacket(sendBuffer, sendinfo, headSize + bodySize, [&](uint8_t* payload) {
        return ByteMapper::MapCopyJoined(head, headSize, body, bodySize, payload);
    });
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
    // Most packets lie whole inside the first chunk: read the header where it is and restore the payload
    // straight from there. Anything else (a packet across chunks, a bad size) takes the general path.
    if (state == ParserState::PacketSize) {
        const uint8_t* p = nullptr;
        const size_t queued = recvBuffer.FrontSpan(p);
        if (queued >= Wire::kInfoSize) {
            const uint16_t whole = Wire::ReadU16(p + Wire::kSizeOffset);
            if (whole >= Wire::kInfoSize && queued >= whole) {
                recinfo.cbDataKind = p[Wire::kKindOffset];
                recinfo.cbCheckCode = p[Wire::kCheckOffset];
                recinfo.wPacketSize = static_cast<uint16_t>(whole - Wire::kInfoSize);
                size = recinfo.wPacketSize;
                const bool mapped = (recinfo.cbDataKind & Wire::DK_MAPPED) != 0;
                uint8_t sum = 0;
                if (mapped)
                    sum = ByteMapper::UnmapCopy(p + Wire::kInfoSize, out, size);
                else
                    std::memcpy(out, p + Wire::kInfoSize, size);
                recvBuffer.Consume(whole);
                const bool ok = !mapped || UnmapperBuffer(sum);
                m_Rejected = !ok;
                return ok;
            }
        }
    }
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
