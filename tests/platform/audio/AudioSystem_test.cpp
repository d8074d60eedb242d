// The audio module's mix: what reaches an output for the time each frame covers.
#include "platform/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace platform {
namespace {

// Runs sources on a 64 frames per second engine and reads back what the module mixed into a
// buffered output. A test installs the output, starts its sources, steps the engine and then
// drains the buffer, so each check sees the samples of known frames.
class AudioSystemTest : public ::testing::Test {
protected:
    AudioSystemTest() { engine.SetTargetFrameRate(64); }

    // Mono or stereo output at 1024 frames/s: 16 frames per engine frame.
    std::shared_ptr<BufferedAudioOutput> Output(int channels = 2) {
        auto out = std::make_shared<BufferedAudioOutput>(1024, channels, 4096);
        AudioSystem::Current().SetOutput(out);
        return out;
    }
    AudioSource* Source(std::shared_ptr<AudioClip> clip) {
        AudioSource* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        return s;
    }
    // The stereo form has opposite channels, so a swap changes the signs and a fold to mono
    // cancels to zero.
    static std::shared_ptr<AudioClip> Constant(float value, double seconds, int channels = 1, int rate = 1024) {
        std::vector<float> samples(static_cast<size_t>(seconds * rate) * channels, value);
        if (channels == 2)
            for (size_t i = 1; i < samples.size(); i += 2) samples[i] = -value;  // right = -left
        return AudioClip::Create("c", channels, rate, std::move(samples));
    }
    // Empties the output, so each call returns just what was mixed since the last one. Available
    // counts frames, hence the multiplication by channels.
    std::vector<float> Take(BufferedAudioOutput& out) {
        std::vector<float> all(out.Available() * out.Channels());
        out.Pull(all.data(), out.Available());
        return all;
    }

    Engine engine;
};

TEST_F(AudioSystemTest, MixesVolumeScaledSoundForEachFrameThenSilence) {
    auto out = Output();
    AudioSource* s = Source(Constant(0.5f, 0.25));
    s->SetVolume(0.5f);
    s->Play();
    engine.Step();
    EXPECT_EQ(out->Available(), 16u);
    std::vector<float> first = Take(*out);
    // Sample 0.5 times source volume 0.5 gives 0.25.
    for (float v : first) EXPECT_FLOAT_EQ(v, 0.25f) << "mono reaches both channels";

    engine.RunFrames(15);  // the clip's 0.25 s is 16 frames of mix in all
    EXPECT_FALSE(s->isPlaying());
    std::vector<float> rest = Take(*out);
    ASSERT_EQ(rest.size(), 15u * 16u * 2u);
    for (float v : rest) EXPECT_FLOAT_EQ(v, 0.25f);
    engine.Step();
    for (float v : Take(*out)) EXPECT_EQ(v, 0.0f);
}

TEST_F(AudioSystemTest, SumsSourcesClampsAndAppliesTheListenerVolume) {
    auto out = Output();
    Source(Constant(0.75f, 1.0))->Play();
    Source(Constant(0.75f, 1.0))->Play();
    engine.Step();
    // 0.75 + 0.75 = 1.5, which is clamped to 1.
    for (float v : Take(*out)) EXPECT_FLOAT_EQ(v, 1.0f);
    AudioSystem::Current().SetVolume(0.5f);
    engine.Step();
    // The listener volume applies before the clamp: 1.5 * 0.5 = 0.75. Clamping first would give
    // 0.5.
    for (float v : Take(*out)) EXPECT_FLOAT_EQ(v, 0.75f);
    AudioSystem::Current().SetVolume(0.0f);
    engine.Step();
    for (float v : Take(*out)) EXPECT_EQ(v, 0.0f);
}

TEST_F(AudioSystemTest, MapsChannelsAndAddsOneShots) {
    auto stereoOut = Output(2);
    AudioSource* s = Source(Constant(0.5f, 1.0, 2));
    s->Play();
    s->PlayOneShot(Constant(0.25f, 1.0), 0.5f);
    engine.Step();
    std::vector<float> stereo = Take(*stereoOut);
    ASSERT_EQ(stereo.size(), 32u);
    // The mono one-shot adds 0.25 * 0.5 = 0.125 to both channels, on top of 0.5 on the left and
    // -0.5 on the right.
    EXPECT_FLOAT_EQ(stereo[0], 0.5f + 0.125f);
    EXPECT_FLOAT_EQ(stereo[1], -0.5f + 0.125f);

    // Swaps the output while the sources play; they carry on into the new one. The clip folds to
    // (0.5 - 0.5) / 2 = 0, leaving only the one-shot's 0.125.
    auto monoOut = Output(1);
    engine.Step();
    std::vector<float> mono = Take(*monoOut);
    ASSERT_EQ(mono.size(), 16u);
    EXPECT_FLOAT_EQ(mono[0], 0.125f) << "stereo folds to the mean of left and right";
}

TEST_F(AudioSystemTest, ResamplesToTheOutputRate) {
    auto out = Output(1);
    // A 512 frames/s ramp played into the 1024 frames/s output: every other output frame falls
    // between two clip frames.
    std::vector<float> ramp(512);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 1024.0f;
    Source(AudioClip::Create("ramp", 1, 512, ramp))->Play();
    engine.Step();
    std::vector<float> mixed = Take(*out);
    ASSERT_EQ(mixed.size(), 16u);
    // Values between clip frames are interpolated linearly. Output frame 3 lies at clip position
    // 1.5, so it is 1.5/1024 = 3/2048.
    for (size_t i = 0; i < mixed.size(); ++i) EXPECT_NEAR(mixed[i], static_cast<float>(i) / 2048.0f, 1e-6f) << i;
}

TEST_F(AudioSystemTest, FrameCountsFollowTheClockWithoutDrift) {
    engine.SetTargetFrameRate(60);
    auto out = std::make_shared<BufferedAudioOutput>(48000, 2, 48000);
    AudioSystem::Current().SetOutput(out);
    // Each engine frame should yield 48000 / 60 = 800 output frames. 1/60 s is not exact in
    // binary, so rounding must not add up to a lost or extra frame.
    engine.RunFrames(60);
    EXPECT_EQ(out->Available(), 48000u) << "one second of frames after one second";
}

TEST_F(AudioSystemTest, NullOutputIsTheDefaultAndMixesNothing) {
    AudioSystem& audio = AudioSystem::Current();
    EXPECT_FALSE(audio.Output().WantsSamples());
    AudioSource* s = Source(Constant(0.5f, 0.25));
    s->Play();
    // 16 frames cover the clip's 0.25 s, so it ends on time although no samples are wanted.
    engine.RunFrames(16);
    EXPECT_FALSE(s->isPlaying()) << "time is kept all the same";
    auto out = Output();
    // Passing null puts the default output back after a real one was installed.
    audio.SetOutput(nullptr);
    EXPECT_FALSE(audio.Output().WantsSamples());
}

}  // namespace
}  // namespace platform
