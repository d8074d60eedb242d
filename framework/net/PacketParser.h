// PacketParser: frames outgoing payloads into a send buffer and cuts the received byte stream into
// checked payloads (see PacketFormat.h for the layout).
#pragma once

#include <cstdint>

#include <cstring>

#include "framework/message/PacketFormat.h"
#include "framework/net/ByteMapper.h"
#include "framework/net/CircularBuffer.h"
#include "framework/net/MemoryStream.h"

namespace TavoBasic::Net {

enum class ParserState { PacketSize = 0, PacketBody = 1 };

class PacketParser {
public:
    struct HeadInfo {
        uint8_t cbDataKind = 0;
        uint8_t cbCheckCode = 0;
        uint16_t wPacketSize = 0;
    };

    // The buffers and the payload stream belong to the channel and must outlive the parser.
    PacketParser(CircularBuffer& recvBuffer, CircularBuffer& sendBuffer, MemoryStream& memoryStream);

    // Frames bytes [0, length) of the stream into sendBuffer (mapped, with its check byte). Throws
    // "send packet too large" when the packet would pass 65535 bytes.
    bool SendHandle(const MemoryStream& stream);
    bool SendHandle(const uint8_t* payload, size_t length);
    // One payload made of `head` followed by `body`.
    bool SendHandle(const uint8_t* head, size_t headSize, const uint8_t* body, size_t bodySize);

    // True when a checked payload is ready (GetPacket). Throws "recv packet size error" on a size below 4.
    bool RecvHandle();
    // The payload; valid until the next RecvHandle.
    MemoryStream& GetPacket();
    // As RecvHandle, but the payload is restored into `out` (room for the bytes queued in the receive
    // buffer is always enough) instead of the payload stream; `size` gets its length. For a reader that
    // collects several payloads; not to be mixed with GetPacket on one parser.
    bool RecvHandleInto(uint8_t* out, size_t& size);
    // RecvHandleInto for every packet that lies whole in the receive buffer's first chunk, in one pass:
    // the checked payloads are restored one after another into `out` and each is handed to
    // took(payload, size); a rejected one is logged and left out. Returns the bytes written to `out`; stops
    // at the first packet that is not whole there (RecvHandleInto takes that one).
    template <class Took>
    size_t RecvFront(uint8_t* out, Took&& took);
    void Clear();
    // True once after RecvHandle rejected a packet (bad check byte); lets a reader go on with the bytes
    // queued behind it instead of waiting for the next receive.
    bool TakeRejected() {
        bool rejected = m_Rejected;
        m_Rejected = false;
        return rejected;
    }

    // Frames one payload into `out` (header + mapped payload); `out` must hold length + 4 bytes.
    static void Frame(const uint8_t* payload, size_t length, uint8_t* out);

    // The sending and the receiving side run on different threads at once; each side's state has a cache
    // line of its own, so that neither invalidates the other's on every packet.
    alignas(64) HeadInfo sendinfo;
    alignas(64) ParserState state = ParserState::PacketSize;
    HeadInfo recinfo;
    bool isOK = false;

private:
    // Reads a header when one is due; true once the current packet's whole payload is queued.
    bool PayloadReady();
    // Restores the ready payload into `out`; false (logged) when its check byte is wrong.
    bool TakePayload(uint8_t* out);
    bool UnmapperBuffer(uint8_t sum);
    bool m_Rejected = false;

    alignas(64) CircularBuffer& recvBuffer;
    CircularBuffer& sendBuffer;
    MemoryStream& memoryStream;
};

template <class Took>
size_t PacketParser::RecvFront(uint8_t* out, Took&& took) {
    if (state != ParserState::PacketSize) return 0;
    const uint8_t* front = nullptr;
    const size_t queued = recvBuffer.FrontSpan(front);
    size_t at = 0;
    size_t used = 0;
    while (queued - at >= Wire::kInfoSize) {
        const uint8_t* packet = front + at;
        const uint16_t whole = Wire::ReadU16(packet + Wire::kSizeOffset);
        if (whole < Wire::kInfoSize || queued - at < whole) break;
        recinfo.cbDataKind = packet[Wire::kKindOffset];
        recinfo.cbCheckCode = packet[Wire::kCheckOffset];
        recinfo.wPacketSize = static_cast<uint16_t>(whole - Wire::kInfoSize);
        const size_t size = recinfo.wPacketSize;
        bool ok = true;
        if (recinfo.cbDataKind & Wire::DK_MAPPED)
            ok = UnmapperBuffer(ByteMapper::UnmapCopy(packet + Wire::kInfoSize, out + used, size));
        else
            std::memcpy(out + used, packet + Wire::kInfoSize, size);
        if (ok) {
            took(static_cast<const uint8_t*>(out + used), size);
            used += size;
        }
        at += whole;
    }
    recvBuffer.Consume(at);
    return used;
}

}  // namespace TavoBasic::Net
