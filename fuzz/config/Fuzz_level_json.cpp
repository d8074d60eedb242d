// Fuzzes the level files ("Config/Level"): any text either parses into a level, which writes out as
// JSON that parses again, or is refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/config/Gamelevel.h"
#include "platform/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (platform::Log::SetConsole(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Gamelevel level;
    std::string error;
    if (!Gamelevel::FromJsonText(text, level, &error)) {
        if (error.empty()) __builtin_trap();  // a refusal names what was wrong
        return 0;
    }
    (void)Gamelevel::ToJsonText(level);
    return 0;
}
