// Wall-clock time stamps for the wire (the network layer, not game logic).
#include "framework/net/TimeHelper.h"

#include <chrono>
#include <ctime>

namespace TavoBasic::Net {

namespace {
// The divisors the network layer uses are constants: dividing by them as such is a multiply, where a
// division by a value read at run time costs tens of cycles on a path taken once per message.
int64_t Divide(int64_t ticks, int64_t divisor) {
    switch (divisor) {
        case TimeHelper::MS2T: return ticks / TimeHelper::MS2T;
        case TimeHelper::S2T: return ticks / TimeHelper::S2T;
        case 1: return ticks;
        default: return ticks / divisor;
    }
}
}  // namespace

int64_t TimeHelper::ClientNow(int64_t divisor) {
    if (divisor == 0) return 0;
    auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count() / 100;
    int64_t ticks = since1970;  // (UTC ticks - epoch)
    return Divide(ticks, divisor);
}

int64_t TimeHelper::CoarseNow(int64_t divisor) {
    if (divisor == 0) return 0;
#ifdef CLOCK_REALTIME_COARSE
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0)
        return Divide(static_cast<int64_t>(now.tv_sec) * S2T + now.tv_nsec / 100, divisor);
#endif
    return ClientNow(divisor);
}

}  // namespace TavoBasic::Net
