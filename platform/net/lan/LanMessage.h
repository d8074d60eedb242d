// The LAN transport's wire unit and the notices it raises: start here for platform/net/lan.
//
// On a TCP connection every message is [uint16 length of what follows][int16 type][length bytes],
// little-endian, and nothing else: the sender builds the whole message, prefix included (LanWriter),
// and the transport moves it as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace platform::net {

inline constexpr std::size_t kLanPrefixSize = 4;
inline constexpr std::size_t kLanMaxPayload = 0xFFFF;

// Types the transport raises itself. Negative types are reserved: a peer that sends one on the wire
// has it dropped, so it can never fake a notice.
struct LanMsgType {
    static constexpr int16_t Connect = -1;
    static constexpr int16_t Disconnect = -2;
    static constexpr int16_t Error = -3;
};

// The one channel: reliable and in order.
inline constexpr int kLanChannelReliable = 0;

struct LanMessage {
    int connectionId = 0;
    int16_t msgType = 0;
    // The bytes after the 4-byte prefix; valid only during the handler call.
    std::span<const uint8_t> payload;
    // For Error notices: the system's error number (or the transport's own, see LanServer.h).
    int errorCode = 0;
};

// Runs on the transport's thread. It may send, register and unregister handlers, but must not shut
// down the transport that called it.
using LanHandler = std::function<void(const LanMessage&)>;

}  // namespace platform::net
