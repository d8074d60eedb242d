// Fuzzes PNG masks: any bytes decode to a texture or are refused with a reason, in memory bounded by
// what was decoded (limits kept small here so that the fuzzer explores rather than waits); a decoded
// mask gives its pixel list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/config/PixelList.h"
#include "platform/log/Log.h"
#include "platform/render/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (platform::Log::SetConsole(false), true);
    (void)quiet;
    const platform::PngLimits limits{4096, 4096, 1u << 20};
    std::string error;
    auto texture = platform::DecodePng(data, size, &error, &limits);
    if (!texture) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (static_cast<uint64_t>(texture->width()) * static_cast<uint64_t>(texture->height()) > limits.maxPixels) __builtin_trap();
    PixelList pixels(texture.get());
    if (pixels.count != static_cast<int32_t>(pixels.list.size())) __builtin_trap();
    return 0;
}
