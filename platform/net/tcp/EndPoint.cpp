// Address parsing and name lookup through Asio.
#include "platform/net/tcp/EndPoint.h"

#include <asio.hpp>
#include <charconv>

namespace platform::net {

// Turns host text into numeric end points and back. ParseAddress takes only numeric text, while
// Resolve blocks on the system's name lookup; both give back the text Asio prints for the address,
// so different spellings of one address compare equal. IPv6 text is bracketed on output because
// its own colons would hide where the port starts.
std::string EndPoint::ToString() const {
    if (address.find(':') != std::string::npos) return "[" + address + "]:" + std::to_string(port);
    return address + ":" + std::to_string(port);
}

std::optional<EndPoint> ParseAddress(const std::string& host, uint16_t port) {
    std::string text = host;
    // make_address rejects brackets, so "[::1]" is cut to "::1" first.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    asio::error_code ec;
    asio::ip::address address = asio::ip::make_address(text, ec);
    if (ec) return std::nullopt;
    return EndPoint{address.to_string(), port};
}

std::optional<EndPoint> Resolve(const std::string& host, uint16_t port) {
    asio::io_context context;
    asio::ip::tcp::resolver resolver(context);
    asio::error_code ec;
    auto results = resolver.resolve(host, std::to_string(port), ec);
    if (ec || results.empty()) return std::nullopt;
    return EndPoint{results.begin()->endpoint().address().to_string(), port};
}

bool SplitHostPort(const std::string& text, std::string& host, uint16_t& port) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return false;
    std::string portText = text.substr(colon + 1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // The end check refuses trailing characters: "80x" yields 80 but stops at the x. On this
    // return host and port are still untouched.
    if (ec != std::errc() || end != portText.data() + portText.size() || value > 65535) return false;
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    port = static_cast<uint16_t>(value);
    return !host.empty();
}

bool IsLoopback(const EndPoint& endPoint) {
    asio::error_code ec;
    // Text that is not numeric, such as a host name, counts as not loopback.
    asio::ip::address address = asio::ip::make_address(endPoint.address, ec);
    return !ec && address.is_loopback();
}

}  // namespace platform::net
