// NetworkHelper: end points from host and port text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/net/tcp/EndPoint.h"

namespace TavoBasic::Net {

using IPEndPoint = platform::net::EndPoint;

class NetworkHelper {
public:
    // A host containing ".com" is looked up by name; anything else must be a numeric address. An invalid
    // end point (empty address) when neither works.
    static IPEndPoint ToIPEndPoint(const std::string& host, int port);
    // "host:port", split at the last colon.
    static IPEndPoint ToIPEndPoint(const std::string& address);
};

}  // namespace TavoBasic::Net
