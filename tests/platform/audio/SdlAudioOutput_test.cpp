// The SDL device output: sound reaches a device's callback; without a device the open fails with a
// reason (the game then plays in silence).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/SdlAudioOutput.h"

namespace {

TEST(SdlAudioOutput, TheDevicePullsWhatTheMixerSubmits) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that consumes sound at its rate, no hardware
    std::string error;
    auto output = platform::SdlAudioOutput::Open(&error);
    ASSERT_NE(output, nullptr) << error;
    EXPECT_EQ(output->driver(), "dummy");
    EXPECT_EQ(output->SampleRate(), 48000);
    EXPECT_EQ(output->Channels(), 2);
    std::vector<float> tone(2 * 2400, 0.25f);
    output->Submit(tone.data(), 2400);
    // The device thread takes frames on its own clock: wait for it, with a bound a busy machine meets.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output->Pulled() < 2400 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(output->Pulled(), 2400u);
    EXPECT_LT(output->Buffered(), 2400u);
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlAudioOutput, NoDeviceIsAReasonNotACrash) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_EQ(platform::SdlAudioOutput::Open(&error), nullptr);
    EXPECT_NE(error.find("no audio device"), std::string::npos) << error;
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
