// MPInfo: one network message in memory (command ids, time, sequence number and body), and the socket kinds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TavoBasic::Net {

// The key of sessions and handler tables.
enum class enSocketType : int32_t { Login = 0, Game = 1 };
const char* SocketTypeName(enSocketType type);

class MPInfo {
public:
    MPInfo() = default;
    // Keeps the first `dataSize` bytes of `data` as the body; a `dataSize` beyond `data` logs
    // "dataSize!=0:" and becomes 0.
    MPInfo(std::vector<uint8_t> data, int64_t dataSize, int32_t mainId, int32_t subId, uint32_t nTime, uint32_t nIndex,
           uint64_t nTimeReceive);
    MPInfo(const uint8_t* data, int64_t dataSize, int32_t mainId, int32_t subId, uint32_t nTime, uint32_t nIndex,
           uint64_t nTimeReceive);

    int32_t mainId = 0;
    int32_t subId = 0;
    uint32_t nTime = 0;
    uint32_t nIndex = 0;
    std::vector<uint8_t> data;  // empty stands for none
    int64_t dataSize = 0;
    uint64_t nTimeReceive = 0;
};

using MPInfoPtr = std::shared_ptr<MPInfo>;

}  // namespace TavoBasic::Net
