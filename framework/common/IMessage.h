// IMessage: a message of the HTTP JSON channel, turned into body bytes and (optionally) read back.
#pragma once

#include <cstdint>
#include <vector>

namespace TavoBasic::Common {

class IMessage {
public:
    virtual ~IMessage() = default;
    virtual void ToData(std::vector<uint8_t>& bytes) const = 0;
    virtual void FromData(const std::vector<uint8_t>& bytes) = 0;
};

}  // namespace TavoBasic::Common
