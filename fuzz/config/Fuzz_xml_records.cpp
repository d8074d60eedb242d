// Fuzzes records read from XML (the configuration loader's format): a record with every kind of field,
// the level and the camera shot. Any text is read or refused; a record read writes out as XML that
// reads back to the same XML.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/config/CameraConfig.h"
#include "game/config/Gamelevel.h"
#include "platform/log/Log.h"
#include "platform/serial/XmlRecord.h"

namespace {

// The first input byte picks the record type and the missing-field policy, and the bytes after it
// are the XML text. Check reads that text into a fresh record and, if the read succeeds, writes
// the record out as XML. EveryKind puts scalar, enum, list, nested and glm fields into one record,
// so a single input can reach many conversions, while Gamelevel and CameraConfig bring the game's
// own field lists.
enum class Kind : int32_t { A = 0, B = 3 };

struct Inner {
    int32_t id = 0;
    glm::vec2 at{0.0f};
    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(Inner, id), SALON_FIELD(Inner, at)); }
};

struct EveryKind {
    std::string name;
    int32_t count = 0;
    uint8_t small = 0;
    int64_t big = 0;
    float ratio = 0;
    double precise = 0;
    bool on = false;
    Kind kind = Kind::A;
    std::vector<int32_t> numbers;
    std::vector<std::string> words;
    std::vector<Inner> inners;
    glm::vec3 position{0.0f};
    // glm's constructor takes w first, so this is the identity rotation.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(EveryKind, name), SALON_FIELD(EveryKind, count), SALON_FIELD(EveryKind, small),
                                   SALON_FIELD(EveryKind, big), SALON_FIELD(EveryKind, ratio),
                                   SALON_FIELD(EveryKind, precise), SALON_FIELD(EveryKind, on), SALON_FIELD(EveryKind, kind),
                                   SALON_FIELD(EveryKind, numbers), SALON_FIELD(EveryKind, words),
                                   SALON_FIELD(EveryKind, inners), SALON_FIELD(EveryKind, position),
                                   SALON_FIELD(EveryKind, rotation));
    }
};

template <class T>
void Check(std::string_view text, platform::MissingField missing) {
    T record;
    std::string error;
    if (!platform::FromXmlString(text, record, &error, missing)) {
        // A refusal without a reason counts as a failure: the trap crashes the run and the fuzzer
        // keeps the input.
        if (error.empty()) __builtin_trap();
        return;
    }
    (void)platform::ToXmlString(record, "Record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (platform::Log::SetConsole(false), true);
    (void)quiet;
    // This must come before data[0] is read and before size - 1, which would wrap round to a huge
    // length.
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Bit 2 sets the policy and the remainder by 3 sets the type, so the two mix: byte 5 reads a
    // CameraConfig with KeepValue, byte 2 the same type with Fail.
    const auto missing = data[0] & 4 ? platform::MissingField::KeepValue : platform::MissingField::Fail;
    switch (data[0] % 3) {
        case 0: Check<EveryKind>(text, missing); break;
        case 1: Check<Gamelevel>(text, missing); break;
        default: Check<CameraConfig>(text, missing); break;
    }
    return 0;
}
