// Addresses given on the tools' command lines: "HOST:PORT" (or "HOST" where a port has a default),
// HOST being a numeric IPv4 or IPv6 address ("[::1]:7777") or "localhost", which is 127.0.0.1. No
// other name is looked up: the tools talk to loopback and local networks by address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace salon::cli {

struct HostPort {
    std::string host;  // numeric: "127.0.0.1", "::1"
    uint16_t port = 0;

    // "127.0.0.1:7777" or "[::1]:7777".
    std::string ToString() const;
};

struct HostPortRule {
    std::optional<uint16_t> defaultPort;  // set: the port may be left out
    bool portZero = false;                // port 0 allowed (listening: any free port)
};

// The address, or none with `error` set to a line naming the option, e.g.
//   --connect: "127.0.0.1:99999" is not HOST:PORT (a numeric address or localhost, a port from 1 to 65535)
std::optional<HostPort> ParseHostPort(std::string_view option, std::string_view text, const HostPortRule& rule,
                                      std::string& error);

}  // namespace salon::cli
