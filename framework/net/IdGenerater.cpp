// Id generation.
#include "framework/net/IdGenerater.h"

#include "framework/net/TimeHelper.h"

namespace TavoBasic::Net {

// Builds an id as AppId << 48 plus seconds << 16 plus a wrapping 16-bit counter; AppId 1, second 2
// and counter 3 give 0x0001000000020003.
int64_t IdGenerater::GenerateId() {
    uint16_t counter = static_cast<uint16_t>(value.fetch_add(1) + 1);
    int64_t seconds = TimeHelper::Now(TimeHelper::S2T);
    return static_cast<int64_t>((static_cast<uint64_t>(AppId) << 48) + (static_cast<uint64_t>(seconds) << 16) + counter);
}

}  // namespace TavoBasic::Net
