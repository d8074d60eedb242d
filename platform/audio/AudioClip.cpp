// A decoded sound.
#include "platform/audio/AudioClip.h"

#include <algorithm>

namespace platform {

// Trims decoded samples to whole frames once, at construction, so that the accessors can rely on
// the sizes agreeing. Seven values in two channels make three frames, and the seventh value is cut
// off. Create forwards to this constructor.
AudioClip::AudioClip(std::string clipName, int channels, int frequency, std::vector<float> samples)
    : m_Channels(std::max(channels, 1)), m_Frequency(std::max(frequency, 1)), m_Samples(std::move(samples)) {
    m_FrameCount = m_Samples.size() / static_cast<size_t>(m_Channels);
    m_Samples.resize(m_FrameCount * static_cast<size_t>(m_Channels));
    name = std::move(clipName);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string clipName, int channels, int frequency,
                                             std::vector<float> samples) {
    return std::make_shared<AudioClip>(std::move(clipName), channels, frequency, std::move(samples));
}

}  // namespace platform
