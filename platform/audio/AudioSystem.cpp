// The audio module: the per-frame pass over the playing sources.
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace platform {

// Runs one audio pass per engine frame over a list of sources that add themselves when they start.
// A pass drops finished sources, mixes the rest into one block for the output, then advances their
// time. The registered callback captures this object and the engine by reference, so both must be
// alive whenever it runs.
AudioSystem::AudioSystem(Engine& engine) : m_Output(std::make_shared<NullAudioOutput>()) {
    engine.AddSystem(
        SystemPhase::Input,
        [this, &engine] {
            // While paused no pass runs, so play positions and the frame remainder stay as they
            // are.
            if (!engine.paused()) Pass(engine.unscaledDeltaTime());
        },
        kAudioSystemOrder);
}

AudioSystem& AudioSystem::Current() { return Engine::CurrentModule<AudioSystem>(); }

void AudioSystem::SetOutput(std::shared_ptr<AudioOutput> output) {
    m_Output = output ? std::move(output) : std::make_shared<NullAudioOutput>();
    // The leftover fraction was counted at the old output's rate.
    m_FrameRemainder = 0.0;
}

void AudioSystem::SetVolume(float volume) { m_Volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

void AudioSystem::Track(AudioSource& source) {
    if (source.m_Tracked) return;
    source.m_Tracked = true;
    m_Sources.emplace_back(&source);
}

size_t AudioSystem::PlayingCount() const {
    return static_cast<size_t>(std::count_if(m_Sources.begin(), m_Sources.end(), [](const Ref<AudioSource>& s) {
        return s && s->isPlaying();
    }));
}

void AudioSystem::Pass(double seconds) {
    // Dead references go first, because the loops below dereference without checking.
    std::erase_if(m_Sources, [](const Ref<AudioSource>& s) {
        if (!s) return true;
        if (s->HasWork()) return false;
        // Cleared so that Track accepts the source again later.
        s->m_Tracked = false;
        return true;
    });

    // The samples for the time this frame covers start where the sources are now.
    if (m_Output->WantsSamples() && seconds > 0.0) {
        const int channels = std::clamp(m_Output->Channels(), 1, 2);
        const int rate = std::max(m_Output->SampleRate(), 1);
        // Carries the fraction on: 705.6 frames submits 705, and the 0.6 left makes the next 705.6
        // into 706.
        const double exact = m_FrameRemainder + seconds * rate;
        const size_t frames = static_cast<size_t>(exact);
        m_FrameRemainder = exact - static_cast<double>(frames);
        if (frames > 0) {
            m_Mix.assign(frames * static_cast<size_t>(channels), 0.0f);
            for (const auto& s : m_Sources) s->MixInto(m_Mix.data(), frames, channels, rate, m_Volume);
            for (float& v : m_Mix) v = std::clamp(v, -1.0f, 1.0f);
            m_Output->Submit(m_Mix.data(), frames);
        }
    }
    // Comes after mixing, and also runs when the output wants no samples, so time still moves.
    for (const auto& s : m_Sources) s->Advance(seconds);
}

}  // namespace platform
