// Gateway enumeration names.
#include "framework/net/GatewayMessage.h"

namespace TavoBasic::Net {

// Turns a gateway error code into a readable name by indexing a table whose order must match the
// values of GatewayErrorType; 18 gives "GatewayErrorType_OtherException", and 19, one past the
// table, gives "19".
std::string GatewayErrorTypeName(uint8_t value) {
    static const char* const names[] = {"Success", "IsGateway", "NotGateway", "Virtual", "NotVirtual",
                                        "ExistSocket", "UnExistSocket", "ExistID", "ConnectFull", "Active",
                                        "UnActive", "Disconnect", "IndexError", "SizeError", "ConnectFail",
                                        "OutLimit", "SendFail", "IPUnsame", "OtherException"};
    if (value < sizeof(names) / sizeof(names[0])) return std::string("GatewayErrorType_") + names[value];
    return std::to_string(value);
}

}  // namespace TavoBasic::Net
