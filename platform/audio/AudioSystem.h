// The engine's audio module: advances every playing source on the engine's clock and mixes them into
// the output. Start here for sound (with AudioSource.h and AudioLoaders.h).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Ref.h"

namespace platform {

class Engine;
class AudioSource;

// Runs early in the Input phase, after the pointer sampling and the asset loader's completions.
inline constexpr int kAudioSystemOrder = 500;

// One per engine (Engine::GetModule<AudioSystem>()), made when a source first plays. Each frame it
// mixes the playing sources into the output for the time the frame covers, then advances them by the
// same time; nothing is mixed while the output is the null one (the default: tests never open a
// sound device). Main thread only; a device back-end pulls from its own output on its thread.
class AudioSystem {
public:
    explicit AudioSystem(Engine& engine);
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The current engine's module.
    static AudioSystem& Current();

    // Null restores the null output. The output is shared: a device back-end keeps its own hold.
    void SetOutput(std::shared_ptr<AudioOutput> output);
    AudioOutput& Output() const { return *m_Output; }
    // The listener's volume: scales the whole mix, 0..1.
    float Volume() const { return m_Volume; }
    void SetVolume(float volume);

    // A source that has something to play; the module drops it when it has nothing left.
    void Track(AudioSource& source);
    // Sources that are sounding now.
    size_t PlayingCount() const;

private:
    void Pass(double seconds);

    std::vector<Ref<AudioSource>> m_Sources;
    std::shared_ptr<AudioOutput> m_Output;
    float m_Volume = 1.0f;
    double m_FrameRemainder = 0.0;  // fractions of an output frame carried to the next pass
    std::vector<float> m_Mix;
};

}  // namespace platform
