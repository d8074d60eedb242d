// Where the mixer's sound goes: the output interface, the default output that throws sound away,
// and a buffered output that a device callback on its own thread pulls from.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace platform {

// The engine's audio module (AudioSystem.h) mixes every playing source once per frame into the
// share of sample frames that the frame's time covers and submits them here, on the main thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int SampleRate() const = 0;
    // 1 (mono) or 2 (stereo: left, right interleaved).
    virtual int Channels() const = 0;
    // False for an output that throws sound away: the mixer then only keeps the sources' time.
    virtual bool WantsSamples() const { return true; }
    // `frames` interleaved frames, each sample clamped to -1..1. Main thread.
    virtual void Submit(const float* samples, size_t frames) = 0;
};

// The default: no device, nothing mixed.
class NullAudioOutput final : public AudioOutput {
public:
    int SampleRate() const override { return 48000; }
    int Channels() const override { return 2; }
    bool WantsSamples() const override { return false; }
    void Submit(const float*, size_t) override {}
};

// Holds submitted frames until Pull takes them. At most `capacityFrames` are kept: when the reader
// falls behind, the oldest frames go (counted by DroppedFrames) so memory stays bounded.
// Submit runs on the main thread; Pull, Available and DroppedFrames may run on any thread.
class BufferedAudioOutput final : public AudioOutput {
public:
    explicit BufferedAudioOutput(int sampleRate = 48000, int channels = 2, size_t capacityFrames = 24000);

    int SampleRate() const override { return m_SampleRate; }
    int Channels() const override { return m_Channels; }
    void Submit(const float* samples, size_t frames) override;

    // Copies up to `frames` frames into `out` and fills the rest with silence (a device callback must
    // always hand back a full buffer). Returns the frames that were real sound.
    size_t Pull(float* out, size_t frames);
    size_t Available() const;
    size_t DroppedFrames() const;

private:
    const int m_SampleRate;
    const int m_Channels;
    const size_t m_Capacity;  // frames
    mutable std::mutex m_Mutex;
    std::vector<float> m_Ring;  // m_Capacity x m_Channels samples
    size_t m_Read = 0;          // frame index of the oldest frame
    size_t m_Count = 0;         // frames held
    size_t m_Dropped = 0;
};

}  // namespace platform
