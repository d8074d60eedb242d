// Address parsing over the TCP layer's numeric parser; "localhost" is the one name known.
#include "app/cli/HostPort.h"

#include "app/cli/NumberArg.h"
#include "platform/net/tcp/EndPoint.h"

namespace salon::cli {

// Converts an option's text to a numeric host and port, and back. ParseHostPort either takes the
// whole text as a host and adds the default port, or cuts it at the last colon; it then strips
// brackets, maps localhost and has ParseAddress check the host. Hosts are stored without brackets,
// so ToString puts them back round a host that contains a colon.
std::string HostPort::ToString() const {
    return host.find(':') != std::string::npos ? "[" + host + "]:" + std::to_string(port)
                                               : host + ":" + std::to_string(port);
}

namespace {

// "HOST" alone, when it is an address without a port (a bare IPv6 address has colons of its own).
bool IsBareHost(const std::string& text) {
    // front() and back() need at least one character; ParseHostPort has already returned on empty
    // text.
    if (text.front() == '[' && text.back() == ']') return true;
    const auto colon = text.find(':');
    return colon == std::string::npos || (text.front() != '[' && text.find(':', colon + 1) != std::string::npos);
}

std::string Unbracket(const std::string& host) {
    return host.size() >= 2 && host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2) : host;
}

}  // namespace

std::optional<HostPort> ParseHostPort(std::string_view option, std::string_view text, const HostPortRule& rule,
                                      std::string& error) {
    const std::string given(text);
    const std::string form = rule.defaultPort ? "HOST[:PORT]" : "HOST:PORT";
    const std::string ports = rule.portZero ? "a port from 0 to 65535" : "a port from 1 to 65535";
    auto fail = [&](const std::string& why) -> std::optional<HostPort> {
        error = std::string(option) + ": \"" + given + "\" " + why;
        return std::nullopt;
    };
    if (given.empty()) return fail("is not " + form);

    std::string host;
    uint16_t port = 0;
    if (IsBareHost(given) && rule.defaultPort) {
        host = Unbracket(given);
        port = *rule.defaultPort;
    } else {
        // The last colon is the separator, because an IPv6 host has its own: "[::1]:7777" gives
        // "[::1]" and "7777".
        const auto colon = given.rfind(':');
        if (colon == std::string::npos) return fail("has no port (" + form + ", " + ports + ")");
        auto value = ParseInteger(std::string_view(given).substr(colon + 1), 0, 65535);
        if (!value) return fail("is not " + form + " (" + ports + ")");
        port = static_cast<uint16_t>(*value);
        host = Unbracket(given.substr(0, colon));
    }
    if (port == 0 && !rule.portZero) return fail("has port 0, which cannot be connected to");
    if (host == "localhost") host = "127.0.0.1";
    if (host.empty() || !platform::net::ParseAddress(host, port))
        return fail("is not " + form + " (the host a numeric address or localhost)");
    return HostPort{host, port};
}

}  // namespace salon::cli
