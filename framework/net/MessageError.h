// MessageError: the codes sessions report to their owners (0 success, -1 a close the client asked for).
#pragma once

#include <cstdint>

namespace TavoBasic::Net {

struct MessageError {
    static constexpr int32_t RemoteShut = 200000;
    static constexpr int32_t DataParser = 200001;
    static constexpr int32_t TimeOut = 200001;
    static constexpr int32_t HeartTimeOut = 200002;
    static constexpr int32_t GatewayClose_RegisterFail3 = 300000;
    static constexpr int32_t GatewayClose_RegisterFail2 = 300001;
    static constexpr int32_t GatewayClose_ServerClose3 = 300002;
    static constexpr int32_t GatewayClose_ServerDisconnect3 = 300003;
    static constexpr int32_t GatewayClose_ClientClose3 = 300004;
    static constexpr int32_t GatewayClose_OtherException = 300005;
    static constexpr int32_t GatewayClose_RegisterTimeOut = 300006;
    static constexpr int32_t ClientClose = -1;
};

}  // namespace TavoBasic::Net
