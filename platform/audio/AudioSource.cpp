// Sound players: play state, time keeping and mixing of one source.
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"

namespace platform {
namespace {

// Linear interpolation between neighbouring frames; `wrap` reads past the end from the start.
float Interpolated(const AudioClip& clip, double frame, int channel, bool wrap) {
    const size_t count = clip.frameCount();
    const size_t i = static_cast<size_t>(frame);
    const float frac = static_cast<float>(frame - static_cast<double>(i));
    size_t next = i + 1;
    // Without wrap the index stays past the end, where Sample returns 0, so the last frame blends
    // toward silence.
    if (next >= count && wrap) next = 0;
    const float a = clip.Sample(i, channel);
    const float b = clip.Sample(next, channel);
    return a + (b - a) * frac;
}

// Adds `frames` of `clip` from `startSeconds` on, `step` seconds of clip per output frame. Returns
// without writing past a non-looping clip's end.
void MixVoice(const AudioClip& clip, double startSeconds, bool loop, double step, float gain, float* out,
              size_t frames, int channels) {
    const double length = static_cast<double>(clip.frameCount()) / clip.frequency();
    // An empty clip has to leave here, as the fmod below would divide by a zero length.
    if (length <= 0.0 || gain <= 0.0f) return;
    const int clipChannels = clip.channels();
    double t = startSeconds;
    for (size_t f = 0; f < frames; ++f) {
        if (t >= length) {
            if (!loop) return;
            // Keeps the overshoot so the loop stays in time: 2.1 s into a 2 s clip continues at
            // 0.1 s.
            t = std::fmod(t, length);
        }
        // Going through seconds also converts the rate: at pitch 1, a 44100 Hz clip on a 48000 Hz
        // output moves 0.91875 clip frames per output frame.
        const double frame = t * clip.frequency();
        float* dst = out + f * static_cast<size_t>(channels);
        if (channels == 1) {
            float s = Interpolated(clip, frame, 0, loop);
            // Mono output averages the first two channels; further ones are not read.
            if (clipChannels > 1) s = 0.5f * (s + Interpolated(clip, frame, 1, loop));
            dst[0] += s * gain;
        } else {
            const float left = Interpolated(clip, frame, 0, loop);
            const float right = clipChannels > 1 ? Interpolated(clip, frame, 1, loop) : left;
            // Adds instead of assigning, since all voices share the buffer.
            dst[0] += left * gain;
            dst[1] += right * gain;
        }
        t += step;
    }
}

}  // namespace

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again must not interrupt it.
    if (clip == m_Clip) return;
    m_Clip = std::move(clip);
    m_Playing = false;
    m_Time = 0.0;
}

// Clamp lets NaN through, so non-finite input is caught first and mutes the source.
void AudioSource::SetVolume(float volume) { m_Volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

// Negative pitch becomes 0, so there is no backward playback; non-finite input falls back to
// normal speed.
void AudioSource::SetPitch(float pitch) { m_Pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 3.0f) : 1.0f; }

bool AudioSource::isPlaying() const { return !m_Paused && (m_Playing || !m_OneShots.empty()); }

void AudioSource::SetTime(float seconds) {
    if (!m_Playing || !m_Clip || !std::isfinite(seconds)) return;
    m_Time = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(m_Clip->length()));
}

void AudioSource::Play() {
    if (!m_Clip || m_Clip->frameCount() == 0 || !isActiveAndEnabled()) return;
    m_Playing = true;
    // One pause flag covers clip and one-shots, so starting the clip also resumes held one-shots.
    m_Paused = false;
    m_Time = 0.0;
    Track();
}

void AudioSource::Stop() {
    m_Playing = false;
    m_Paused = false;
    m_Time = 0.0;
    m_OneShots.clear();
}

void AudioSource::Pause() {
    // An idle source has nothing to hold and is not marked paused.
    if (HasWork()) m_Paused = true;
}

void AudioSource::UnPause() { m_Paused = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip || clip->frameCount() == 0 || !isActiveAndEnabled()) return;
    const float scale = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 1.0f) : 0.0f;
    // The entry shares ownership of the clip, keeping it alive until the one-shot ends.
    m_OneShots.push_back({std::move(clip), 0.0, scale});
    // This also resumes a paused main clip.
    m_Paused = false;
    Track();
}

void AudioSource::Advance(double seconds) {
    if (m_Paused || seconds <= 0.0) return;
    // Pitch scales clip and one-shots alike: 0.02 s at pitch 2 moves each by 0.04 s.
    const double step = seconds * m_Pitch;
    if (m_Playing && m_Clip) {
        const double length = static_cast<double>(m_Clip->frameCount()) / m_Clip->frequency();
        m_Time += step;
        if (m_Time >= length) {
            if (m_Loop && length > 0.0) {
                // Carries the remainder over: a 1.5 s clip at 1.4 s moved by 0.2 s lands at 0.1 s.
                m_Time = std::fmod(m_Time, length);
            } else {
                m_Playing = false;
                m_Time = 0.0;
            }
        }
    }
    for (OneShot& shot : m_OneShots) shot.time += step;
    std::erase_if(m_OneShots, [](const OneShot& shot) { return shot.time >= shot.clip->length(); });
}

// Leaves the play positions untouched; Advance moves them afterwards, so the sound mixed starts at
// the current time.
void AudioSource::MixInto(float* out, size_t frames, int channels, int rate, float gain) const {
    if (!isPlaying() || rate <= 0) return;
    // Clip seconds per output frame; the rate check above keeps this from dividing by zero.
    const double step = static_cast<double>(m_Pitch) / rate;
    if (m_Playing && m_Clip) MixVoice(*m_Clip, m_Time, m_Loop, step, gain * m_Volume, out, frames, channels);
    for (const OneShot& shot : m_OneShots)
        MixVoice(*shot.clip, shot.time, false, step, gain * m_Volume * shot.scale, out, frames, channels);
}

void AudioSource::OnEnable() {
    if (m_PlayOnAwake && m_Clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Track() {
    // AudioSystem clears the flag when it drops an idle source, so the next Play or PlayOneShot
    // registers it again.
    if (m_Tracked) return;
    AudioSystem::Current().Track(*this);
}

}  // namespace platform
