// The SDL device: float samples, the buffer pulled from SDL's audio thread.
#include "platform/audio/SdlAudioOutput.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>

namespace platform {

namespace {
constexpr int kRate = 48000;
constexpr int kChannels = 2;
// About 100 ms queued at most: enough to ride over a slow frame, short enough to stay in time.
constexpr size_t kCapacityFrames = kRate / 10;
// Sound libraries print their own complaints to standard error while SDL probes for a device;
// the one line that matters comes from SDL_GetError. Main thread, before other threads write there.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        m_Saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (m_Saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (m_Saved >= 0) {
            ::dup2(m_Saved, STDERR_FILENO);
            ::close(m_Saved);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_Saved = -1;
};

}  // namespace

SdlAudioOutput::SdlAudioOutput(int sampleRate, int channels) : m_Buffer(sampleRate, channels, kCapacityFrames) {}

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error) {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio device: ") + SDL_GetError();
        return nullptr;
    }
    std::shared_ptr<SdlAudioOutput> output(new SdlAudioOutput(kRate, kChannels));
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = output.get();
    SDL_AudioSpec have{};
    output->m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output->m_Device == 0) {
        if (error) *error = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (const char* driver = SDL_GetCurrentAudioDriver()) output->m_Driver = driver;
    SDL_PauseAudioDevice(output->m_Device, 0);
    return output;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (m_Device) {
        SDL_CloseAudioDevice(m_Device);  // waits for a callback in progress
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * kChannels);
    output->m_Buffer.Pull(reinterpret_cast<float*>(stream), frames);
    std::lock_guard<std::mutex> lock(output->m_PulledMutex);
    output->m_Pulled += frames;
}

size_t SdlAudioOutput::Pulled() const {
    std::lock_guard<std::mutex> lock(m_PulledMutex);
    return m_Pulled;
}

}  // namespace platform
