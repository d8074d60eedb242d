// The TCP framework's constants and its time-stamped log lines (the caller's line comes from the call site).
#pragma once

#include <cstdint>
#include <string>

#include "framework/message/PacketFormat.h"

namespace TavoBasic::Net {

// The calling line and function, filled in at the call site (works with GCC and with clang 14, whose
// library support lacks std::source_location).
struct CallSite {
    int lineNumber;
    const char* functionName;
    static constexpr CallSite Current(int line = __builtin_LINE(), const char* function = __builtin_FUNCTION()) {
        return {line, function};
    }
    int line() const { return lineNumber; }
    const char* function_name() const { return functionName; }
};

class TCPDefine {
public:
    static constexpr int PACKET_TCP_INFO = static_cast<int>(Wire::kInfoSize);
    static constexpr int PACKET_TCP_COMMAND = static_cast<int>(Wire::kCommandSize);
    static constexpr int PACKET_TCP_HEAD = static_cast<int>(Wire::kHeadSize);
    static constexpr int SOCKET_TCP_BUFFER = static_cast<int>(Wire::kSocketBuffer);
    static constexpr int SOCKET_TCP_PACKET = static_cast<int>(Wire::kSocketPacket);
    static constexpr uint8_t DK_MAPPED = Wire::DK_MAPPED;
    static constexpr uint8_t DK_ENCRYPT = Wire::DK_ENCRYPT;
    static constexpr uint8_t DK_COMPRESS = Wire::DK_COMPRESS;

    // "HH:mm:ss.fff" + 8 blanks + line + ":" + text, through XDebug::Log / LogError on `type`.
    static void Log(const std::string& oError, uint32_t type,
                    CallSite where = CallSite::Current());
    static void LogError(const std::string& oError, uint32_t type,
                         CallSite where = CallSite::Current());
    // "HH:mm:ss.fff" + 8 blanks + function + "," + line, on key 32.
    static void LogInfo(CallSite where = CallSite::Current());
    static void LogError(CallSite where = CallSite::Current());

    // The frame `n` levels above the caller (0: the caller), from a stack trace with file information.
    static std::string GetCurrentFileName(int n);
    static std::string GetCurrentFunctionName(int n);
    static int GetCurrentLine(int n);

    // Local time as "HH:mm:ss.fff".
    static std::string TimeText();
};

using Define = TCPDefine;

}  // namespace TavoBasic::Net
