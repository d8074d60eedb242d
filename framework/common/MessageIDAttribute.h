// MessageIDAttribute: the main and sub ids a message class of the HTTP JSON channel is sent under.
#pragma once

#include <concepts>
#include <cstdint>

namespace TavoBasic::Common {

struct MessageIDAttribute {
    uint32_t main;
    uint32_t sub;
};

template <class T>
concept HasMessageID = requires {
    { T::kMessageID } -> std::convertible_to<MessageIDAttribute>;
};

}  // namespace TavoBasic::Common

#define SALON_MESSAGE_ID(mainId, subId) \
    static constexpr ::TavoBasic::Common::MessageIDAttribute kMessageID { (mainId), (subId) }
