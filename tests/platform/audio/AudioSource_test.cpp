// Audio sources on the simulated clock: play state, clip end, loops, restart, pause, one-shots,
// activation, time scale and engine pause.
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace platform {
namespace {

// 64 frames a second: each frame is 1/64 s, exact in binary, so clip ends fall on frame boundaries.
class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() { engine.SetTargetFrameRate(64); }

    // A mono clip of constant 0.5 samples. At the default rate, 0.5 s is 512 samples, which last
    // 32 engine frames.
    static std::shared_ptr<AudioClip> Clip(double seconds, int rate = 1024) {
        return AudioClip::Create("clip", 1, rate, std::vector<float>(static_cast<size_t>(seconds * rate), 0.5f));
    }
    // Gives each source its own object and turns play-on-awake off before the clip is set, so
    // playback in the tests using it begins only where they ask for it.
    AudioSource* Source(std::shared_ptr<AudioClip> clip = nullptr) {
        AudioSource* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->SetPlayOnAwake(false);
        s->SetClip(std::move(clip));
        return s;
    }

    Engine engine;
};

TEST_F(AudioSourceTest, NonLoopingClipStopsAtItsEnd) {
    AudioSource* s = Source(Clip(0.5));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    engine.RunFrames(16);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    // 16 + 15 = 31 frames, one short of the clip's 32, so the source must still be playing here.
    engine.RunFrames(15);
    EXPECT_TRUE(s->isPlaying());
    engine.Step();  // 32 frames: exactly the clip's length
    EXPECT_FALSE(s->isPlaying());
    // Reaching the end rewinds: the time reads 0, not the clip's length of 0.5.
    EXPECT_EQ(s->time(), 0.0f);
    engine.RunFrames(10);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndKeepsPlaying) {
    AudioSource* s = Source(Clip(0.5));
    s->SetLoop(true);
    s->Play();
    // 48 frames are 0.75 s: one full pass of 0.5 s and 0.25 s of the second.
    engine.RunFrames(48);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    s->SetLoop(false);  // the loop ends at the clip's next end
    // The current pass has 0.25 s left, which is 16 frames. After 15 it still plays, and the next
    // step ends it.
    engine.RunFrames(15);
    EXPECT_TRUE(s->isPlaying());
    engine.Step();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginning) {
    AudioSource* s = Source(Clip(0.5));
    s->Play();
    engine.RunFrames(20);
    s->Play();
    EXPECT_EQ(s->time(), 0.0f);
    // Without the restart the clip would end 12 frames from here, since 20 had already played.
    // Still playing after 31 shows that the position went back to zero.
    engine.RunFrames(31);
    EXPECT_TRUE(s->isPlaying()) << "the restart plays the whole clip again";
    engine.Step();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsTimeAndStopRewinds) {
    AudioSource* s = Source(Clip(0.5));
    s->Play();
    engine.RunFrames(8);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    // 100 frames is more than three times the clip's length, yet the time stays at 8/64 = 0.125 s.
    engine.RunFrames(100);
    EXPECT_FLOAT_EQ(s->time(), 0.125f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    engine.RunFrames(8);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    // Seeking while playing moves the position without stopping, so the next step adds 1/64 s to
    // 0.4.
    s->SetTime(0.4f);
    engine.Step();
    EXPECT_FLOAT_EQ(s->time(), 0.4f + 1.0f / 64);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    s->SetTime(0.3f);  // ignored while stopped
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndCountAsPlaying) {
    auto music = Clip(0.5);
    auto blip = Clip(0.125);
    AudioSource* s = Source(music);
    s->PlayOneShot(blip, 0.5f);
    EXPECT_TRUE(s->isPlaying()) << "a one-shot alone makes the source play";
    EXPECT_EQ(s->clip(), music);
    // The one-shot leaves the source's clip and its time untouched; time() follows the clip alone.
    EXPECT_EQ(s->time(), 0.0f);
    // The blip lasts 0.125 s, or 8 frames, so it is still sounding after 7.
    engine.RunFrames(7);
    EXPECT_TRUE(s->isPlaying());
    engine.Step();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->OneShotCount(), 0u);

    s->Play();
    s->PlayOneShot(blip);
    // The same clip twice makes two separate one-shots; the second neither replaces nor restarts
    // the first.
    s->PlayOneShot(blip);
    EXPECT_EQ(s->OneShotCount(), 2u);
    // Both blips end after 8 frames, when the 32-frame clip still has 24 to go.
    engine.RunFrames(8);
    EXPECT_EQ(s->OneShotCount(), 0u);
    EXPECT_TRUE(s->isPlaying()) << "the clip goes on after its one-shots";
    s->PlayOneShot(blip);
    // Stop ends the one-shots along with the clip, so none keeps the source playing.
    s->Stop();
    EXPECT_EQ(s->OneShotCount(), 0u);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, NothingToPlayPlaysNothing) {
    AudioSource* none = Source();
    none->Play();
    none->PlayOneShot(nullptr);
    EXPECT_FALSE(none->isPlaying());
    // A clip without samples has no length to play, so Play leaves the source stopped.
    AudioSource* empty = Source(AudioClip::Create("empty", 1, 1000, {}));
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    AudioSource* disabled = Source(Clip(0.5));
    disabled->SetEnabled(false);
    disabled->Play();
    EXPECT_FALSE(disabled->isPlaying());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsIt) {
    AudioSource* s = Source(Clip(0.5));
    s->Play();
    engine.RunFrames(4);
    // The new clip does not take over the playback: the source stops, rewinds and waits for
    // another Play.
    s->SetClip(Clip(1.0));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, DeactivationStopsAndPlayOnAwakeStartsAgain) {
    // Built by hand because the helper turns play-on-awake off, and this test needs the default.
    GameObject* speaker = GameObject::Create("Speaker");
    AudioSource* s = speaker->AddComponent<AudioSource>();
    EXPECT_TRUE(s->playOnAwake());
    s->SetClip(Clip(0.5));
    s->Play();
    engine.RunFrames(4);
    speaker->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    speaker->SetActive(true);
    EXPECT_TRUE(s->isPlaying()) << "playOnAwake plays on enable";
    EXPECT_EQ(s->time(), 0.0f);
    s->SetPlayOnAwake(false);
    // Disabling ends the playback started by the reactivation. With play-on-awake now off,
    // enabling again leaves the source silent.
    s->SetEnabled(false);
    s->SetEnabled(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, KeepsRealTimeUnderTimeScaleAndFreezesWhilePaused) {
    AudioSource* s = Source(Clip(0.5));
    // A time scale of zero stops scaled time, but the source still advances 16/64 = 0.25 s.
    engine.SetTimeScale(0.0f);
    s->Play();
    engine.RunFrames(16);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    engine.SetTimeScale(1.0f);
    // Engine pause, unlike time scale, does hold the source. The 16 frames run here count for
    // nothing, so 16 frames of clip remain after it is lifted.
    engine.SetPaused(true);
    engine.RunFrames(16);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    engine.SetPaused(false);
    engine.RunFrames(15);
    EXPECT_TRUE(s->isPlaying());
    engine.Step();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PitchScalesPlaybackSpeed) {
    AudioSource* fast = Source(Clip(0.5));
    AudioSource* held = Source(Clip(0.5));
    fast->SetPitch(2.0f);
    held->SetPitch(0.0f);
    fast->Play();
    held->Play();
    // At pitch 2 the 0.5 s clip is used up in 16 frames instead of 32. At pitch 0 the source never
    // advances, so it keeps playing at time 0.
    engine.RunFrames(15);
    EXPECT_TRUE(fast->isPlaying());
    engine.Step();
    EXPECT_FALSE(fast->isPlaying());
    EXPECT_TRUE(held->isPlaying());
    EXPECT_EQ(held->time(), 0.0f);
    // Out-of-range settings are clamped, not refused: pitch 9 becomes 3 and volume -1 becomes 0.
    fast->SetPitch(9.0f);
    EXPECT_EQ(fast->pitch(), 3.0f);
    fast->SetVolume(-1.0f);
    EXPECT_EQ(fast->volume(), 0.0f);
}

TEST_F(AudioSourceTest, DestroyedSourcesLeaveTheModule) {
    AudioSource* s = Source(Clip(0.5));
    AudioSource* other = Source(Clip(0.5));
    s->Play();
    other->Play();
    engine.Step();
    EXPECT_EQ(AudioSystem::Current().PlayingCount(), 2u);
    // The count is checked only after further frames have run, and s must not be used from here
    // on. The other source is undisturbed: 1 + 3 frames put it at 4/64 s.
    GameObject::Destroy(&s->gameObject());
    engine.RunFrames(3);
    EXPECT_EQ(AudioSystem::Current().PlayingCount(), 1u);
    EXPECT_FLOAT_EQ(other->time(), 4.0f / 64);
}

}  // namespace
}  // namespace platform
