// A sound player on a scene object: one clip with loop, volume and pitch, and one-shots on top.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace platform {

class AudioSystem;

// Playback keeps time on the engine's clock: the engine's audio module (AudioSystem.h) advances every
// playing source at the start of each frame by that frame's unscaled delta (real time on the real
// clock, one simulated frame in tests; time scale does not slow sound, a paused engine freezes it).
// So a clip started during frame N reads time() == 0 until frame N+1, and a non-looping clip stops
// (isPlaying() false, time() back to 0) in the first frame at or past its end.
// Disabling the component or deactivating its object stops it; enabling it again plays the clip
// from the start when playOnAwake is set. Main thread only.
class AudioSource : public Component {
public:
    const std::shared_ptr<AudioClip>& clip() const { return m_Clip; }
    // Setting another clip stops the current one (one-shots go on).
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    // 0..1, clamped.
    float volume() const { return m_Volume; }
    void SetVolume(float volume);
    // Playback speed (and so pitch), 0..3, clamped; 0 holds the sound where it is.
    float pitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool playOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }

    // The clip or a one-shot is sounding and the source is not paused.
    bool isPlaying() const;
    bool isPaused() const { return m_Paused; }
    // Seconds into the clip (0 while stopped).
    float time() const { return static_cast<float>(m_Time); }
    // Moves the play position of the clip, clamped to its length; ignored while stopped.
    void SetTime(float seconds);

    // Starts the clip from its beginning, restarting it when it already plays. Does nothing without a
    // clip, for an empty clip, or while the component is not active and enabled.
    void Play();
    // Stops the clip and every one-shot; time goes back to 0.
    void Stop();
    // Holds the clip and the one-shots where they are; UnPause goes on from there.
    void Pause();
    void UnPause();
    // Plays `clip` once over whatever the source plays, at volume() x `volumeScale` (clamped to 0..1),
    // without touching clip(), loop() or time(). Stop ends it too.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    size_t OneShotCount() const { return m_OneShots.size(); }

    // For the audio module: advance by `seconds` of real time, and add this source's sound for the
    // next `frames` output frames to `out` (interleaved, `channels` 1 or 2, at `rate` frames/s).
    void Advance(double seconds);
    void MixInto(float* out, size_t frames, int channels, int rate, float gain) const;
    // Whether the source still needs the module's passes (playing, paused or holding one-shots).
    bool HasWork() const { return m_Playing || !m_OneShots.empty(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        double time = 0.0;
        float scale = 1.0f;
    };
    void Track();

    std::shared_ptr<AudioClip> m_Clip;
    bool m_Loop = false;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_PlayOnAwake = true;
    bool m_Playing = false;
    bool m_Paused = false;
    double m_Time = 0.0;
    std::vector<OneShot> m_OneShots;
    bool m_Tracked = false;  // in the module's list
};

}  // namespace platform
