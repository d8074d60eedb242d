// Fuzzes the camera shots ("Config/Camera"): any text either parses into a shot or is refused with a
// reason; a parsed shot writes out again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/config/CameraConfig.h"
#include "platform/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (platform::Log::SetConsole(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CameraConfig shot;
    std::string error;
    if (!CameraConfig::FromJsonText(text, shot, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    (void)CameraConfig::ToJsonText(shot);
    return 0;
}
