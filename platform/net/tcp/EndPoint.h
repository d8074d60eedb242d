// A numeric TCP end point, address parsing and name lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::net {

struct EndPoint {
    std::string address;  // numeric IPv4 or IPv6 text, e.g. "127.0.0.1"
    uint16_t port = 0;

    bool Valid() const { return !address.empty(); }
    // "127.0.0.1:8300" or "[::1]:8300".
    std::string ToString() const;
    bool operator==(const EndPoint&) const = default;
};

// Parses a numeric address; no name lookup. Empty on malformed text.
std::optional<EndPoint> ParseAddress(const std::string& host, uint16_t port);
// Resolves a host name (blocking) and takes the first address. Empty when the lookup fails.
std::optional<EndPoint> Resolve(const std::string& host, uint16_t port);
// Splits "host:port" at the last colon ("[v6]:port" is accepted); the port must be decimal 0..65535.
bool SplitHostPort(const std::string& text, std::string& host, uint16_t& port);
// True for 127.0.0.0/8 and ::1.
bool IsLoopback(const EndPoint& endPoint);

}  // namespace platform::net
