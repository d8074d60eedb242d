// The framework's table of log channel keys and the registration of their names.
#pragma once

#include <cstdint>

namespace TavoBasic {

class LogHelper {
public:
    static constexpr uint32_t DEV1 = 1;
    static constexpr uint32_t DEV2 = 2;
    static constexpr uint32_t DEV3 = 4;
    static constexpr uint32_t DEV4 = 8;
    static constexpr uint32_t DEV5 = 16;
    static constexpr uint32_t Socket = 32;
    static constexpr uint32_t Message = 0x10000;
    static constexpr uint32_t CLIENT_HOT = 0x20000;
    // Message | CLIENT_HOT: active when either is, and has no name of its own (prints as "NoName").
    static constexpr uint32_t Net = 0x30000;
    static constexpr uint32_t SYS = 0x40000;
    static constexpr uint32_t NOLOG = 0;
    static constexpr uint32_t ALLLOG = 0xFFFFFFFF;

    // Registers the channel names; call once at start-up, before other threads log.
    static void Init();
    // Releases the log writer, if one was set.
    static void OnGameOver();
};

}  // namespace TavoBasic
