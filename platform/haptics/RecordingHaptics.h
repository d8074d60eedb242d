// A haptics back-end that keeps every pulse in memory: for tests and headless runs.
#pragma once

#include <vector>

#include "platform/haptics/Haptics.h"
#include "platform/core/InstallScope.h"

namespace platform {

class RecordingHaptics : public HapticsBackend {
public:
    void Play(const HapticPulse& pulse) override { m_Pulses.push_back(pulse); }
    const std::vector<HapticPulse>& Pulses() const { return m_Pulses; }
    // Number of pulses of one kind.
    size_t Count(HapticTypes kind) const;
    void Clear() { m_Pulses.clear(); }

    // Installs a fresh recorder for the scope's life and puts the previous one back.
    using Scope = InstallScope<RecordingHaptics, HapticsBackend, &Haptics::SetBackend>;

private:
    std::vector<HapticPulse> m_Pulses;
};

}  // namespace platform
