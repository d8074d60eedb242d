// Channel name registration.
#include "logging/LogHelper.h"

#include "logging/XDebug.h"

namespace TavoBasic {

// Fills the name table that XDebug uses both to prefix messages and to recognise channel names in
// a mask, and at the end hands the writer's shutdown to XDebug.
void LogHelper::Init() {
    XDebug::AddKeyInfo(DEV1, "dev1");
    XDebug::AddKeyInfo(DEV2, "dev2");
    XDebug::AddKeyInfo(DEV3, "dev3");
    XDebug::AddKeyInfo(DEV4, "dev4");
    XDebug::AddKeyInfo(DEV5, "dev5");
    XDebug::AddKeyInfo(Socket, "socket");
    XDebug::AddKeyInfo(Message, "message");
    XDebug::AddKeyInfo(CLIENT_HOT, "c_hot");
    XDebug::AddKeyInfo(SYS, "sys");
}

void LogHelper::OnGameOver() { XDebug::SafeReleaseWriteOut(); }

}  // namespace TavoBasic
