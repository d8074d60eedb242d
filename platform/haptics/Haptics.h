// Haptic feedback: the seven feedback kinds and the process-wide player in front of a back-end.
// Start here for haptics. A device back-end (a window with a rumble-capable device) plugs in through
// HapticsBackend; tests and `--trace haptics` use RecordingHaptics.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The values are part of the contract (the debug panel lists them in this order).
enum class HapticTypes : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
};
inline constexpr int kHapticKindCount = 7;

// "Selection" ... "HeavyImpact"; "Unknown" for a value outside the enumeration.
const char* HapticKindName(HapticTypes kind);
std::optional<HapticTypes> ParseHapticKind(std::string_view name);

// One pulse as it was played, stamped with the engine's frame and game time (0 without an engine).
struct HapticPulse {
    int64_t frame = 0;
    double time = 0.0;
    HapticTypes kind = HapticTypes::Selection;
};

// {"frame":F,"time":T,"haptic":"KIND"} (no line end).
std::string HapticTraceLine(const HapticPulse& pulse);

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void Play(const HapticPulse& pulse) = 0;
};

// Main thread only.
class Haptics {
public:
    // Plays one feedback on the current back-end (none by default: the pulse is only observed).
    static void Play(HapticTypes kind);
    // The back-end the pulses go to; null drops them. Returns the previous one.
    static std::shared_ptr<HapticsBackend> SetBackend(std::shared_ptr<HapticsBackend> backend);
    static const std::shared_ptr<HapticsBackend>& Backend();
    // Called for every pulse, whatever the back-end (the `--trace haptics` sink).
    static void SetObserver(std::function<void(const HapticPulse&)> observer);
};

}  // namespace platform
