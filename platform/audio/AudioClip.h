// A decoded sound: interleaved float PCM in -1..1 with its channel count and sample rate.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/Asset.h"

namespace platform {

// Immutable once made, so sources and the mixer may share one clip freely (main thread).
class AudioClip : public Asset {
public:
    // `samples` holds frameCount x channels values, channel-interleaved. Channels and frequency are
    // clamped to at least 1; a trailing partial frame is dropped.
    AudioClip(std::string clipName, int channels, int frequency, std::vector<float> samples);
    static std::shared_ptr<AudioClip> Create(std::string clipName, int channels, int frequency,
                                             std::vector<float> samples);

    // Seconds of sound at the clip's own rate.
    float length() const { return static_cast<float>(static_cast<double>(m_FrameCount) / m_Frequency); }
    int channels() const { return m_Channels; }
    // Frames per second.
    int frequency() const { return m_Frequency; }
    // Frames: one value per channel.
    size_t frameCount() const { return m_FrameCount; }
    const std::vector<float>& samples() const { return m_Samples; }
    // One value; 0 outside the clip.
    float Sample(size_t frame, int channel) const {
        return frame < m_FrameCount && channel >= 0 && channel < m_Channels
                   ? m_Samples[frame * static_cast<size_t>(m_Channels) + static_cast<size_t>(channel)]
                   : 0.0f;
    }

private:
    int m_Channels;
    int m_Frequency;
    size_t m_FrameCount;
    std::vector<float> m_Samples;
};

}  // namespace platform
