// Fuzzes reading message bodies: every field kind, nested messages, arrays, lists and text, from short,
// long and malformed bodies.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/message/VPacketBase.h"
#include "framework/net/GatewayMessage.h"
#include "platform/log/Log.h"

using namespace TavoBasic::Net;

namespace {

// Reads one input as the body of several packet types in turn. Inner and Everything name their
// fields in a list, whereas Hand calls the read operations itself, one after another. Read
// deserializes a type and, for all but Hand, packs the value again and traps if no bytes come
// back. A null body is tried last and must give no packet.
struct Inner : VPacket<Inner> {
    uint16_t a = 0;
    std::array<uint8_t, 3> b{};
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Inner, a), SALON_FIELD(Inner, b)); }
};

enum class Kind : int32_t { A = 1, B = 2 };

struct Everything : VPacket<Everything> {
    bool flag = false;
    Kind kind = Kind::A;
    char16_t ch = 0;
    int64_t big = 0;
    double d = 0;
    float f = 0;
    Inner inner;
    std::shared_ptr<Inner> maybe = std::make_shared<Inner>();
    std::array<std::array<int16_t, 3>, 2> grid{};
    std::array<char16_t, 8> name{};
    // This list has four elements before any read, whereas the lists in Hand start empty.
    std::vector<uint32_t> values = std::vector<uint32_t>(4);
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(Everything, flag), SALON_FIELD(Everything, kind), SALON_FIELD(Everything, ch),
                                   SALON_FIELD(Everything, big), SALON_FIELD(Everything, d), SALON_FIELD(Everything, f),
                                   SALON_FIELD(Everything, inner), SALON_FIELD(Everything, maybe),
                                   SALON_FIELD(Everything, grid), SALON_FIELD(Everything, name),
                                   SALON_FIELD(Everything, values));
    }
};

// The hand-called operations, including lists whose counts come from the input.
struct Hand : VPacketBase {
    std::vector<uint16_t> list;
    std::vector<uint8_t> bytes;
    std::array<char16_t, 6> text{};
    std::array<uint8_t, 6> atext{};
    // Hand only reads: it reports zero bytes packed, which is why Read leaves it out of the
    // repacking check.
    int64_t ToData(uint8_t*, int64_t& size) override { return size = 0; }
    int64_t FromData(const uint8_t* data, int64_t size) override {
        // Reset must come first, as it sets the body that the calls below read from. Their order
        // is the layout: each starts where the one before it stopped, so a count in the first list
        // shifts everything after it.
        Reset(data, size);
        ListPacketed(list);
        ListPacketed(bytes);
        StringPacketed(text);
        AStringPacketed(atext);
        return Offset();
    }
};

template <class T>
void Read(const std::vector<uint8_t>& body) {
    auto value = Packet::Deserialize<T>(&body, static_cast<int64_t>(body.size()));
    // Whatever was read must pack again to its fixed size.
    if constexpr (!std::is_same_v<T, Hand>) {
        auto packed = value->ByteArray();
        if (!packed) __builtin_trap();
    }
}

}  // namespace

// An empty input is not turned away: it becomes an empty body, the shortest case for each type.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (platform::Log::SetConsole(false), true);
    (void)quiet;
    std::vector<uint8_t> body(data, data + size);  // exactly sized, so reading past it is caught
    Read<Everything>(body);
    Read<Hand>(body);
    Read<CMD_GW_S_ResultBind3>(body);
    Read<CMD_GW_C_Register2>(body);
    Read<CMD_GW_S_CloseConnect3>(body);
    // The cast gives the null its pointer type. The result must be null too, not a packet with
    // default fields.
    auto fromNull = Packet::Deserialize<Everything>(static_cast<const std::vector<uint8_t>*>(nullptr));
    if (fromNull) __builtin_trap();
    return 0;
}
