// A haptics back-end that keeps every pulse in memory: for tests and headless runs.
#pragma once

#include <vector>

#include "platform/haptics/Haptics.h"

namespace platform {

class RecordingHaptics : public HapticsBackend {
public:
    void Play(const HapticPulse& pulse) override { m_Pulses.push_back(pulse); }
    const std::vector<HapticPulse>& Pulses() const { return m_Pulses; }
    // Number of pulses of one kind.
    size_t Count(HapticTypes kind) const;
    void Clear() { m_Pulses.clear(); }

    // Installs a fresh recorder as the back-end for the scope's life and puts the old one back.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        RecordingHaptics& recorder() { return *m_Recorder; }

    private:
        std::shared_ptr<RecordingHaptics> m_Recorder;
        std::shared_ptr<HapticsBackend> m_Previous;
    };

private:
    std::vector<HapticPulse> m_Pulses;
};

}  // namespace platform
