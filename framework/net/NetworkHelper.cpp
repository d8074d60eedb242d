// Address parsing.
#include "framework/net/NetworkHelper.h"

#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

// Builds end points from text: the one-string form splits off the port and calls the two-argument
// form, which chooses name lookup or numeric parsing, and each failure returns a default end
// point.
IPEndPoint NetworkHelper::ToIPEndPoint(const std::string& host, int port) {
    // Tested before the narrowing cast, which would turn 65536 into port 0; this failure is not
    // logged.
    if (port < 0 || port > 65535) return {};
    auto p = static_cast<uint16_t>(port);
    std::optional<IPEndPoint> result;
    if (host.find(".com") != std::string::npos)
        result = platform::net::Resolve(host, p);
    else
        result = platform::net::ParseAddress(host, p);
    if (!result) {
        XDebug::LogError("ToIPEndPoint error:" + host, LogHelper::Net);
        return {};
    }
    return *result;
}

IPEndPoint NetworkHelper::ToIPEndPoint(const std::string& address) {
    std::string host;
    uint16_t port = 0;
    if (!platform::net::SplitHostPort(address, host, port)) {
        XDebug::LogError("ToIPEndPoint error:" + address, LogHelper::Net);
        return {};
    }
    return ToIPEndPoint(host, port);
}

}  // namespace TavoBasic::Net
