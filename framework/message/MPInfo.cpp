// MPInfo construction.
#include "framework/message/MPInfo.h"

#include "logging/LogHelper.h"
#include "logging/XDebug.h"

namespace TavoBasic::Net {

// Names the socket kinds for log text and builds messages that own their body bytes; both
// constructors end in the same size check, so a stored dataSize is never negative or larger than
// data.
const char* SocketTypeName(enSocketType type) {
    switch (type) {
        case enSocketType::Login: return "Login";
        case enSocketType::Game: return "Game";
    }
    return "Unknown";
}

MPInfo::MPInfo(std::vector<uint8_t> bytes, int64_t size, int32_t main, int32_t sub, uint32_t time, uint32_t index,
               uint64_t timeReceive)
    : mainId(main), subId(sub), nTime(time), nIndex(index), data(std::move(bytes)), dataSize(size),
      nTimeReceive(timeReceive) {
    // Tests the member data, because the parameter bytes has already been moved from.
    if (dataSize < 0 || static_cast<int64_t>(data.size()) < dataSize) {
        XDebug::LogError("dataSize!=0:" + std::to_string(dataSize), LogHelper::Net);
        dataSize = 0;
    }
}

// A null pointer with size 5 delegates an empty vector and 5, so the check above logs it and
// stores 0.
MPInfo::MPInfo(const uint8_t* bytes, int64_t size, int32_t main, int32_t sub, uint32_t time, uint32_t index,
               uint64_t timeReceive)
    : MPInfo(bytes != nullptr && size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>(),
             bytes == nullptr && size == 0 ? 0 : size, main, sub, time, index, timeReceive) {}

}  // namespace TavoBasic::Net
