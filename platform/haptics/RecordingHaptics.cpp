// The in-memory haptics recorder.
#include "platform/haptics/RecordingHaptics.h"

#include <algorithm>

namespace platform {

// Counts one kind by scanning all stored pulses, so a new or cleared recorder gives 0.
size_t RecordingHaptics::Count(HapticTypes kind) const {
    return static_cast<size_t>(
        std::count_if(m_Pulses.begin(), m_Pulses.end(), [kind](const HapticPulse& p) { return p.kind == kind; }));
}

}  // namespace platform
