// Fuzzes the frame-sync message bodies: every class reads the input as its body, and what it read
// packs again to no more than a packet holds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/framesync/Message.h"
#include "platform/log/Log.h"

using namespace TavoFrameSync::Network;

namespace {

template <class T>
void Check(const uint8_t* data, size_t size) {
    T message;
    int64_t read = message.FromData(data, static_cast<int64_t>(size));
    if (read < 0) __builtin_trap();
    int64_t packed = 0;
    auto bytes = message.ByteArray(packed);
    if (bytes && (packed < 0 || static_cast<size_t>(packed) > bytes->size())) __builtin_trap();
    // Reading what was packed gives the same bytes again.
    if (bytes && packed > 0) {
        T again;
        again.FromData(bytes->data(), packed);
        int64_t repacked = 0;
        auto second = again.ByteArray(repacked);
        if (!second || repacked != packed || !std::equal(bytes->begin(), bytes->begin() + packed, second->begin()))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (platform::Log::SetConsole(false), true);
    (void)quiet;
    if (size == 0) return 0;
    // The first byte picks the class, as the sub id picks the handler.
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 13) {
        case 0: Check<UserFrameData>(body, length); break;
        case 1: Check<OneFrame>(body, length); break;
        case 2: Check<CMD_C_UpdateFrame>(body, length); break;
        case 3: Check<CMD_C_ReqRetransmit>(body, length); break;
        case 4: Check<CMD_GF_GameOption>(body, length); break;
        case 5: Check<CMD_S_GameConfig>(body, length); break;
        case 6: Check<CMD_S_GameStatus>(body, length); break;
        case 7: Check<CMD_S_ReadyState>(body, length); break;
        case 8: Check<CMD_S_UpdateFrame>(body, length); break;
        case 9: Check<CMD_S_ReUpdateFrame>(body, length); break;
        case 10: Check<CMD_S_PlayerChaire>(body, length); break;
        case 11: Check<CMD_S_PlayersData>(body, length); break;
        default: Check<GameEndData>(body, length); break;
    }
    return 0;
}
