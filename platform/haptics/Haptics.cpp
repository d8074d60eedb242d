// The haptics player, kind names and the trace line.
#include "platform/haptics/Haptics.h"

#include <cstdio>

#include "platform/core/Engine.h"

namespace platform {

namespace {
// Stamps each requested feedback with frame and time, then hands it to an observer and a back-end
// held in one process-wide state. The names here are indexed by the enum's value, so their order
// must match it; naming, parsing and trace lines all rely on that.
constexpr const char* kNames[kHapticKindCount] = {"Selection",   "Success",      "Warning",    "Failure",
                                                  "LightImpact", "MediumImpact", "HeavyImpact"};

struct State {
    std::shared_ptr<HapticsBackend> backend;
    std::function<void(const HapticPulse&)> observer;
};
State& S() {
    static State state;
    return state;
}
}  // namespace

const char* HapticKindName(HapticTypes kind) {
    const int value = static_cast<int>(kind);
    return value >= 0 && value < kHapticKindCount ? kNames[value] : "Unknown";
}

// The match is exact and case-sensitive: "success" gives nullopt, and so does "Unknown", which is
// not in the table.
std::optional<HapticTypes> ParseHapticKind(std::string_view name) {
    for (int i = 0; i < kHapticKindCount; ++i)
        if (name == kNames[i]) return static_cast<HapticTypes>(i);
    return std::nullopt;
}

std::string HapticTraceLine(const HapticPulse& pulse) {
    char buffer[128];
    // %.6g keeps six significant digits, so a time of 12.345678 is written as 12.3457.
    std::snprintf(buffer, sizeof buffer, "{\"frame\":%lld,\"time\":%.6g,\"haptic\":\"%s\"}",
                  static_cast<long long>(pulse.frame), pulse.time, HapticKindName(pulse.kind));
    return buffer;
}

void Haptics::Play(HapticTypes kind) {
    HapticPulse pulse;
    pulse.kind = kind;
    if (Engine* engine = Engine::TryCurrent()) {
        pulse.frame = static_cast<int64_t>(engine->frameCount());
        pulse.time = engine->time();
    }
    State& s = S();
    // The observer runs first and does not depend on a back-end being set.
    if (s.observer) s.observer(pulse);
    if (s.backend) s.backend->Play(pulse);
}

std::shared_ptr<HapticsBackend> Haptics::SetBackend(std::shared_ptr<HapticsBackend> backend) {
    // Moved out before the slot is overwritten, so the caller receives ownership and can reinstall
    // it later.
    std::shared_ptr<HapticsBackend> previous = std::move(S().backend);
    S().backend = std::move(backend);
    return previous;
}

const std::shared_ptr<HapticsBackend>& Haptics::Backend() { return S().backend; }

void Haptics::SetObserver(std::function<void(const HapticPulse&)> observer) { S().observer = std::move(observer); }

}  // namespace platform
