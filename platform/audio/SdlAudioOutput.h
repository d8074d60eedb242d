// Sound to the default audio device through SDL2: the mixer's frames are buffered on the main
// thread and pulled by SDL's device callback on its own thread.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/AudioOutput.h"

namespace platform {

class SdlAudioOutput final : public AudioOutput {
public:
    // Opens the default playback device (48 kHz stereo). Null when there is none, with a one-line
    // reason in `error`; the caller then keeps the null output (silence).
    static std::shared_ptr<SdlAudioOutput> Open(std::string* error = nullptr);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    int SampleRate() const override { return m_Buffer.SampleRate(); }
    int Channels() const override { return m_Buffer.Channels(); }
    void Submit(const float* samples, size_t frames) override { m_Buffer.Submit(samples, frames); }

    // The name SDL gives the driver in use ("pulseaudio", "alsa", "dummy", ...).
    const std::string& driver() const { return m_Driver; }
    // Frames waiting for the device, and frames the device took so far (real sound or silence).
    size_t Buffered() const { return m_Buffer.Available(); }
    size_t Pulled() const;

private:
    SdlAudioOutput(int sampleRate, int channels);
    static void Callback(void* self, unsigned char* stream, int bytes);

    BufferedAudioOutput m_Buffer;
    unsigned m_Device = 0;
    std::string m_Driver;
    mutable std::mutex m_PulledMutex;
    size_t m_Pulled = 0;
};

}  // namespace platform
