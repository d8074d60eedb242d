// IdGenerater: 64-bit ids from the app id, the current second and a 16-bit counter.
#pragma once

#include <atomic>
#include <cstdint>

namespace TavoBasic::Net {

class IdGenerater {
public:
    static inline int64_t AppId = 0;
    // Thread-safe: channels are made on the sending thread and the network thread.
    static int64_t GenerateId();
    static int64_t GetAppIdFromId(int64_t id) { return id >> 48; }

private:
    static inline std::atomic<uint16_t> value{0};
};

}  // namespace TavoBasic::Net
