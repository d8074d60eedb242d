// Fuzzes the stream framer: arbitrary bytes, delivered in arbitrary splits, then the command header reader.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "framework/net/CircularBuffer.h"
#include "framework/net/MessagePacker.h"
#include "framework/net/PacketParser.h"
#include "platform/log/Log.h"

using namespace TavoBasic::Net;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (platform::Log::SetConsole(false), true);
    (void)quiet;
    if (size < 1) return 0;
    CircularBuffer recv, send;
    MemoryStream payload(65535);
    PacketParser parser(recv, send, payload);
    MessagePacker packer;
    // The first byte picks the read size, so headers and bodies get split in every way.
    size_t step = static_cast<size_t>(data[0]) + 1;
    try {
        for (size_t at = 1; at < size; at += step) {
            size_t n = std::min(step, size - at);
            recv.Write(data, at, n);
            while (true) {
                if (parser.RecvHandle()) {
                    auto info = packer.DeserializeFrom(parser.GetPacket());
                    if (info && info->dataSize != static_cast<int64_t>(info->data.size())) __builtin_trap();
                    // What was read must frame again into a packet the parser accepts.
                    MemoryStream& p = payload;
                    CircularBuffer r2, s2;
                    MemoryStream m2(65535);
                    PacketParser again(r2, s2, m2);
                    again.SendHandle(p);
                    uint8_t chunk[4096];
                    while (s2.Length() > 0) {
                        int got = s2.Read(chunk, sizeof(chunk), 0, sizeof(chunk));
                        r2.Write(chunk, 0, static_cast<size_t>(got));
                    }
                    if (!again.RecvHandle() || again.GetPacket().Length() != p.Length()) __builtin_trap();
                } else if (!parser.TakeRejected()) {
                    break;
                }
            }
        }
    } catch (const std::runtime_error&) {
        // A size below the header: the channel turns this into error 200001.
    }
    return 0;
}
