// The buffered output's ring of frames.
#include "platform/audio/AudioOutput.h"

#include <algorithm>

namespace platform {

// Passes sound between threads through a fixed ring of frames guarded by one mutex. Submit appends
// after the newest frame and Pull takes from the oldest, with the write position derived from the
// read index and the count instead of being stored. The ring is sized from the clamped capacity
// and channel count, so those members must stay declared before it.
BufferedAudioOutput::BufferedAudioOutput(int sampleRate, int channels, size_t capacityFrames)
    : m_SampleRate(std::max(sampleRate, 1)),
      m_Channels(std::clamp(channels, 1, 2)),
      m_Capacity(std::max<size_t>(capacityFrames, 1)),
      m_Ring(m_Capacity * static_cast<size_t>(m_Channels)) {}

void BufferedAudioOutput::Submit(const float* samples, size_t frames) {
    if (!samples || frames == 0) return;
    const size_t ch = static_cast<size_t>(m_Channels);
    std::lock_guard lock(m_Mutex);
    if (frames > m_Capacity) {  // only the newest part of a huge block fits
        m_Dropped += frames - m_Capacity;
        samples += (frames - m_Capacity) * ch;
        frames = m_Capacity;
    }
    // Room is made by moving the read index past the oldest frames: with capacity 10, 8 held and 5
    // arriving, 3 are dropped and the ring ends up full.
    const size_t overflow = m_Count + frames > m_Capacity ? m_Count + frames - m_Capacity : 0;
    m_Read = (m_Read + overflow) % m_Capacity;
    m_Count -= overflow;
    m_Dropped += overflow;
    size_t write = (m_Read + m_Count) % m_Capacity;
    for (size_t f = 0; f < frames; ++f) {
        std::copy_n(samples + f * ch, ch, m_Ring.begin() + static_cast<ptrdiff_t>(write * ch));
        write = (write + 1) % m_Capacity;
    }
    m_Count += frames;
}

size_t BufferedAudioOutput::Pull(float* out, size_t frames) {
    if (!out) return 0;
    const size_t ch = static_cast<size_t>(m_Channels);
    std::lock_guard lock(m_Mutex);
    // A short supply is no error: asked for 512 frames with 200 held, it copies 200 and zeroes
    // 312.
    const size_t real = std::min(frames, m_Count);
    for (size_t f = 0; f < real; ++f) {
        std::copy_n(m_Ring.begin() + static_cast<ptrdiff_t>(m_Read * ch), ch, out + f * ch);
        m_Read = (m_Read + 1) % m_Capacity;
    }
    m_Count -= real;
    std::fill(out + real * ch, out + frames * ch, 0.0f);
    return real;
}

// A snapshot: the other thread may change the count as soon as the lock is released.
size_t BufferedAudioOutput::Available() const {
    std::lock_guard lock(m_Mutex);
    return m_Count;
}

size_t BufferedAudioOutput::DroppedFrames() const {
    std::lock_guard lock(m_Mutex);
    return m_Dropped;
}

}  // namespace platform
