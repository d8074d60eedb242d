// TimeHelper: time stamps since 1970 UTC in 100-nanosecond ticks.
#pragma once

#include <cstdint>

namespace TavoBasic::Net {

class TimeHelper {
public:
    static constexpr int64_t MS2T = 10000;
    static constexpr int64_t S2T = 10000000;
    // Ticks of 1970-01-01 00:00 UTC counted from year 1.
    static constexpr int64_t epoch = 621355968000000000LL;

    // (now in ticks - epoch) / divisor; 0 for divisor 0.
    static int64_t ClientNow(int64_t divisor);
    static int64_t Now(int64_t divisor) { return ClientNow(divisor); }
    // The same, read from the clock the system keeps at its tick (a few milliseconds coarse, much cheaper to
    // read): for stamps and timers on paths taken once per message.
    static int64_t CoarseNow(int64_t divisor);
};

}  // namespace TavoBasic::Net
