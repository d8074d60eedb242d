// The TCP framework's constants and its time-stamped log lines (the caller's line comes from source_location).
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "framework/net/PacketFormat.h"

namespace TavoBasic::Net {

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
                    std::source_location where = std::source_location::current());
    static void LogError(const std::string& oError, uint32_t type,
                         std::source_location where = std::source_location::current());
    // "HH:mm:ss.fff" + 8 blanks + function + "," + line, on key 32.
    static void LogInfo(std::source_location where = std::source_location::current());
    static void LogError(std::source_location where = std::source_location::current());

    // The frame `n` levels above the caller (0: the caller), from a stack trace with file information.
    static std::string GetCurrentFileName(int n);
    static std::string GetCurrentFunctionName(int n);
    static int GetCurrentLine(int n);

    // Local time as "HH:mm:ss.fff".
    static std::string TimeText();
};

using Define = TCPDefine;

}  // namespace TavoBasic::Net
