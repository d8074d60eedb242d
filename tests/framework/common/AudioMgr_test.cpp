// The audio manager on the simulated clock: source reuse by play type, clip loading and release,
// volumes per kind, fade-out on Stop, the error for paths without audio, clean-up.
#include "framework/common/AudioMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "logging/XDebug.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLoaders.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/resources/AssetLoader.h"
#include "platform/resources/Resources.h"
#include "platform/tween/Ease.h"
#include "tests/logging/LogCapture.h"

namespace TavoBasic::Common {
namespace {

using platform::AudioClip;
using platform::AudioSource;
using PlayType = AudioMgr::PlayType;
using AudioType = AudioMgr::AudioType;

// Plays short generated clips through the manager and looks at its tables after simulated time has
// passed. Play files a source in asList in creation order and by path and kind in further tables,
// and keeps the loaded clip and its loader handle by path. The tests read those tables directly
// and count the loader's live handles to see what is kept and what is given back. Nothing ends or
// fades without frames, so Run must come between a Play or Stop and the effect expected from it.
constexpr const char* kHalf = "Assets/Resources/Audio/half.wav";  // 0.5 s
constexpr const char* kLong = "Assets/Resources/Audio/long.wav";  // 1 s
// Registered as a text asset, so this path loads successfully but yields no clip.
constexpr const char* kText = "Assets/Resources/Audio/notes.json";

// 100 frames a second, as the game runs: one frame is 0.01 s.
class AudioMgrTest : public ::testing::Test {
protected:
    // Assets are registered in memory under their paths, so no audio file is needed except in the
    // hall music test.
    AudioMgrTest() : loader("salon") {
        engine.SetTargetFrameRate(100);
        platform::Resources::RegisterAsset(kHalf, Clip("half", 0.5));
        platform::Resources::RegisterAsset(kLong, Clip("long", 1.0));
        auto text = std::make_shared<platform::TextAsset>();
        text->text = "{}";
        platform::Resources::RegisterAsset(kText, text);
        mgr = AudioMgr::Create(&loader);
    }
    ~AudioMgrTest() override {
        // The log mask and the registered assets are global and would otherwise carry over into
        // the next test.
        XDebug::SetMask(0);
        platform::Resources::Reset();
    }

    static std::shared_ptr<AudioClip> Clip(const char* name, double seconds) {
        // One channel at 1000 samples a second: 0.5 s makes 500 samples, and the clip ends after
        // 50 frames.
        return AudioClip::Create(name, 1, 1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.25f));
    }
    // Runs frames for `seconds` of game time.
    void Run(double seconds) { engine.RunFrames(static_cast<int>(seconds * 100 + 0.5)); }
    // Index in creation order. at() throws for an index beyond the list instead of reading past
    // its end.
    AudioSource* Source(size_t index) { return mgr->asList.at(index)->mAS.Get(); }
    // A path that was never played has no list and counts as 0, the same as a list that has become
    // empty.
    size_t Filed(const std::string& name) {
        const AudioMgr::SourceList* list = mgr->GetAllAS(name);
        return list ? list->size() : 0;
    }

    platform::Engine engine;
    platform::AssetLoader loader;
    // Not owned by the fixture. Once its object is destroyed and a frame has run, this pointer
    // must not be used.
    AudioMgr* mgr = nullptr;
};

TEST_F(AudioMgrTest, CreateMakesAnEmptyManagerOnItsOwnObject) {
    EXPECT_EQ(mgr->gameObject().name(), "AudioMgr");
    EXPECT_EQ(mgr->assets, &loader);
    EXPECT_TRUE(mgr->voiceDic.empty());
    EXPECT_TRUE(mgr->asList.empty());
    EXPECT_TRUE(mgr->audioDic.empty());
    EXPECT_EQ(mgr->GetAllAS(kHalf), nullptr);
    // Reading a kind that has no volume yet stores the default of 1, so this getter changes
    // voiceDic.
    EXPECT_FLOAT_EQ(mgr->GetVoice(AudioType::effect), 1.0f);
    EXPECT_EQ(mgr->voiceDic.count(AudioType::effect), 1u) << "a kind read once is stored";
    platform::AssetLoader other("salon");
    mgr->Init(&other);
    EXPECT_EQ(mgr->assets, &other);
}

TEST_F(AudioMgrTest, OnlyOneReusesItsSourceAndRestartsTheClip) {
    mgr->Play(kHalf, false, PlayType::OnlyOne, AudioType::effect);
    ASSERT_EQ(mgr->asList.size(), 1u);
    AudioSource* first = Source(0);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_FALSE(first->playOnAwake());
    Run(0.3);
    // The 30 frames of Run(0.3) at 0.01 s each.
    EXPECT_NEAR(first->time(), 0.3f, 1e-4f);

    mgr->Play(kHalf, true, PlayType::OnlyOne, AudioType::effect);
    EXPECT_EQ(mgr->asList.size(), 1u);
    EXPECT_EQ(Source(0), first);
    // Exactly 0, since no frame has run since the restart.
    EXPECT_EQ(first->time(), 0.0f) << "the second play restarts the clip";
    EXPECT_TRUE(first->loop());
    EXPECT_EQ(Filed(kHalf), 1u);

    // Even a finished OnlyOne source is taken again for its clip, while another is free.
    mgr->Play(kLong, false, PlayType::NoLimit, AudioType::effect);
    first->Stop();
    mgr->Play(kHalf, false, PlayType::OnlyOne, AudioType::effect);
    EXPECT_EQ(mgr->asList.size(), 2u);
    EXPECT_EQ(mgr->asList[0]->clipName, kHalf);
    EXPECT_TRUE(first->isPlaying());
}

TEST_F(AudioMgrTest, NoLimitTakesNewSourcesWhileOthersPlayThenTheFirstFreeInCreationOrder) {
    mgr->Play(kLong, false, PlayType::NoLimit, AudioType::effect);  // source 0: 1 s
    Run(0.1);
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);  // source 1: 0.5 s
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);  // source 2: kHalf twice at once
    ASSERT_EQ(mgr->asList.size(), 3u);
    EXPECT_EQ(Filed(kHalf), 2u);

    // The time is now 0.7 s. Sources 1 and 2 started at 0.1 s and ended at 0.6 s, while source 0
    // runs until 1.0 s.
    Run(0.6);  // sources 1 and 2 have finished, 0 still plays
    ASSERT_TRUE(Source(0)->isPlaying());
    ASSERT_FALSE(Source(1)->isPlaying());
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);
    EXPECT_EQ(mgr->asList.size(), 3u);
    EXPECT_TRUE(Source(1)->isPlaying()) << "the first finished source in creation order";
    EXPECT_FALSE(Source(2)->isPlaying());

    // The time is now 1.3 s. Source 1 was restarted at 0.7 s and ended at 1.2 s.
    Run(0.6);  // everything finished
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);
    EXPECT_EQ(mgr->asList.size(), 3u);
    EXPECT_TRUE(Source(0)->isPlaying());
    EXPECT_EQ(mgr->asList[0]->clipName, kHalf);
    EXPECT_EQ(Source(0)->clip()->name, "half");
    // Taking source 0 for another clip moves it from the list of its old path to that of the new
    // one, so kHalf now has all three.
    EXPECT_EQ(Filed(kLong), 0u);
    EXPECT_EQ(Filed(kHalf), 3u);
}

TEST_F(AudioMgrTest, OnShotFiresAOneShotAndKeepsItsSourceBusyWhileItSounds) {
    mgr->Play(kHalf, false, PlayType::OnShot, AudioType::effect);
    ASSERT_EQ(mgr->asList.size(), 1u);
    EXPECT_EQ(Source(0)->OneShotCount(), 1u);
    // The one-shot has to count as playing, otherwise the next Play would take this source while
    // it still sounds.
    EXPECT_TRUE(mgr->asList[0]->IsPlay());
    mgr->Play(kHalf, false, PlayType::OnShot, AudioType::effect);
    // The first source is busy, so a second is made; after 0.5 s both are free and the third play
    // adds none.
    EXPECT_EQ(mgr->asList.size(), 2u);
    Run(0.5);
    EXPECT_FALSE(mgr->asList[0]->IsPlay());
    mgr->Play(kHalf, false, PlayType::OnShot, AudioType::effect);
    EXPECT_EQ(mgr->asList.size(), 2u);
}

TEST_F(AudioMgrTest, ReusingASourceForAnotherClipReleasesTheOldOneWhenNothingElseIsFiledUnderIt) {
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);
    ASSERT_EQ(loader.LiveHandles(), 1u);
    // A copy of the handle, so its released state can still be read after the manager has dropped
    // its own entry.
    auto halfHandle = mgr->AssetDic.at(kHalf);
    Run(0.5);

    // Reused for the same clip: kept.
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);
    EXPECT_EQ(mgr->AssetDic.at(kHalf), halfHandle);
    EXPECT_FALSE(halfHandle->released());
    Run(0.5);

    // Reused for another clip: the old one goes, its handle back to the loader.
    mgr->Play(kLong, false, PlayType::NoLimit, AudioType::effect);
    EXPECT_EQ(mgr->audioDic.count(kHalf), 0u);
    EXPECT_EQ(mgr->AssetDic.count(kHalf), 0u);
    EXPECT_TRUE(halfHandle->released());
    // One handle again: the one for kHalf was given back and the one for kLong was taken.
    EXPECT_EQ(loader.LiveHandles(), 1u);
    EXPECT_EQ(mgr->asDic.count(kHalf), 1u) << "its list may stay, empty";
    EXPECT_EQ(Filed(kHalf), 0u);
}

TEST_F(AudioMgrTest, ClipStaysWhileAnotherSourceIsFiledUnderIt) {
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);
    Run(0.3);
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);
    // Source 0 ran from 0 to 0.5 s and source 1 runs from 0.3 to 0.8 s, so at 0.6 s just the first
    // is free.
    Run(0.3);  // source 0 finished, source 1 still plays kHalf
    mgr->Play(kLong, false, PlayType::NoLimit, AudioType::effect);
    EXPECT_EQ(mgr->asList[0]->clipName, kLong);
    EXPECT_EQ(mgr->audioDic.count(kHalf), 1u);
    // Both clips are held: kLong for source 0, and kHalf because source 1 is still filed under it.
    EXPECT_EQ(loader.LiveHandles(), 2u);
}

TEST_F(AudioMgrTest, SetVoiceAppliesToPlayingSourcesAtOnceAndToLaterOnesWhenHandedOut) {
    mgr->Play(kLong, true, PlayType::OnlyOne, AudioType::back);
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);
    mgr->SetVoice(AudioType::back, 0.0f);
    EXPECT_EQ(Source(0)->volume(), 0.0f) << "music silenced at once";
    EXPECT_EQ(Source(1)->volume(), 1.0f) << "effects keep their own volume";
    EXPECT_EQ(mgr->GetVoice(AudioType::back), 0.0f);

    Run(0.5);  // the effect source is free again
    // The free effect source is handed out as a music source, so it has to take the volume of its
    // new kind.
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::back);
    EXPECT_EQ(Source(1)->volume(), 0.0f) << "a music source started later plays at 0";
    mgr->SetVoice(AudioType::back, 1.0f);
    EXPECT_EQ(Source(0)->volume(), 1.0f);
    EXPECT_EQ(Source(1)->volume(), 1.0f);

    Run(0.5);  // a source that is not playing keeps its volume until it is handed out
    // Source 1 ended with its 0.5 s clip and keeps 1.0, while the looping source 0 follows at
    // once.
    mgr->SetVoice(AudioType::back, 0.25f);
    EXPECT_EQ(Source(1)->volume(), 1.0f);
    EXPECT_EQ(Source(0)->volume(), 0.25f);
}

TEST_F(AudioMgrTest, StopFadesPlayingSourcesToSilenceThenStopsThem) {
    mgr->Play(kLong, true, PlayType::NoLimit, AudioType::back);
    mgr->Play(kLong, true, PlayType::NoLimit, AudioType::back);
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);  // 2: another path
    mgr->Play(kLong, false, PlayType::NoLimit, AudioType::back);
    Source(3)->Stop();  // 3: filed under the path, not playing
    // A value that neither the fade nor a kind's volume would produce, so any touch by Stop would
    // show.
    Source(3)->SetVolume(0.75f);
    Run(0.1);

    mgr->Stop(kLong, 0.5f);
    Run(0.25);
    // Halfway through, the fade stands where the tweens' default easing puts it.
    const float halfway = 1.0f - platform::EaseValue(platform::DefaultEase(), 0.5f);
    // With a linear default the check could not tell an eased fade from a plain one.
    ASSERT_NE(platform::DefaultEase(), platform::Ease::Linear);
    for (size_t i : {0u, 1u}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Source(i)->isPlaying());
        EXPECT_NEAR(Source(i)->volume(), halfway, 0.02f);
    }
    Run(0.25);
    for (size_t i : {0u, 1u}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Source(i)->isPlaying());
        EXPECT_EQ(Source(i)->volume(), 0.0f) << "the volume stays at 0";
    }
    EXPECT_EQ(Source(2)->volume(), 1.0f);
    EXPECT_EQ(Source(3)->volume(), 0.75f) << "a source that was not playing is untouched";

    // Source 0 is the first free one in creation order, and its volume of 0 from the fade must not
    // stick to the new play.
    mgr->Play(kLong, false, PlayType::NoLimit, AudioType::back);
    EXPECT_EQ(Source(0)->volume(), 1.0f) << "handed out again with its kind's volume";
    mgr->Stop("Assets/Resources/Audio/never.wav", 0.5f);  // never played: nothing
}

TEST_F(AudioMgrTest, PlayDuringAFadeCancelsTheFade) {
    mgr->Play(kLong, true, PlayType::OnlyOne, AudioType::back);
    Run(0.1);
    mgr->Stop(kLong, 0.5f);
    Run(0.2);
    // Comes at 0.3 s, in the middle of a fade that would end at 0.6 s. The run goes on to 0.8 s,
    // so a fade left alive would have silenced and stopped the source by then.
    mgr->Play(kLong, true, PlayType::OnlyOne, AudioType::back);
    Run(0.5);
    EXPECT_TRUE(Source(0)->isPlaying());
    EXPECT_EQ(Source(0)->volume(), 1.0f);
}

TEST_F(AudioMgrTest, ZeroFadeStopsWithinTheFrame) {
    mgr->Play(kLong, true, PlayType::OnlyOne, AudioType::back);
    mgr->Stop(kLong, 0.0f);
    // The stop needs a frame even with a fade time of 0, so the source is checked after one step.
    engine.Step();
    EXPECT_FALSE(Source(0)->isPlaying());
}

TEST_F(AudioMgrTest, PathWithoutAudioLogsAndTakesNoSource) {
    LogCapture log;
    XDebug::SetMask(0x80000000u);
    struct Case {
        const char* what;
        const char* path;
        bool cachedEmpty;  // loaded to something that is not a clip
    };
    for (const Case& c : {Case{"missing file", "Assets/Resources/Audio/missing.mp3", false},
                          Case{"not a clip", kText, true}}) {
        SCOPED_TRACE(c.what);
        // The capture collects lines from both cases, so new ones are counted from here.
        const size_t before = log.Lines().size();
        mgr->Play(c.path, false, PlayType::NoLimit, AudioType::effect);
        mgr->Play(c.path, false, PlayType::NoLimit, AudioType::effect);
        const auto lines = log.Lines();
        // Each of the two plays logs: neither a failed load nor a cached non-clip silences the
        // second error.
        ASSERT_EQ(lines.size(), before + 2);
        EXPECT_EQ(lines.back().text, std::string("[NoName]no audio:") + c.path);
        EXPECT_EQ(lines.back().level, platform::LogLevel::Error);
        EXPECT_TRUE(mgr->asList.empty());
        EXPECT_EQ(mgr->GetAllAS(c.path), nullptr);
        // A path that failed to load leaves no entry. One that loaded to something else keeps its
        // entry and its handle, so the tables alone do not say that a clip exists.
        EXPECT_EQ(mgr->audioDic.count(c.path), c.cachedEmpty ? 1u : 0u);
        EXPECT_EQ(mgr->AssetDic.count(c.path), c.cachedEmpty ? 1u : 0u);
    }
    EXPECT_EQ(loader.LiveHandles(), 1u) << "one handle for the cached non-clip, none for the missing path";

    XDebug::SetMask(0);
    const size_t before = log.Lines().size();
    mgr->Play("Assets/Resources/Audio/missing.mp3", false, PlayType::NoLimit, AudioType::effect);
    EXPECT_EQ(log.Lines().size(), before) << "the channel is off";
}

TEST_F(AudioMgrTest, NoLoaderMeansNoAudio) {
    // Without a loader Play finds no clip and stops before it makes a source, just as for a path
    // without audio.
    mgr->Init(nullptr);
    mgr->Play(kHalf, false, PlayType::OnlyOne, AudioType::back);
    EXPECT_TRUE(mgr->asList.empty());
    EXPECT_EQ(mgr->GetAC(kHalf), nullptr);
}

TEST_F(AudioMgrTest, ClearNoUseDropsIdleSourcesAndTheirClipsButKeepsTheComponents) {
    mgr->Play(kLong, true, PlayType::NoLimit, AudioType::back);     // 0: keeps playing
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);  // 1: finishes
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);  // 2: finishes
    mgr->Play(kLong, false, PlayType::NoLimit, AudioType::effect);  // 3: stopped by hand
    // Stopped by hand because its clip lasts 1 s and would still be sounding at the clean-up.
    // Sources 1 to 3 are then idle neighbours in the list, which a loop that erases while it walks
    // must handle.
    Source(3)->Stop();
    Run(0.5);
    AudioSource* playing = Source(0);

    mgr->ClearNoUse();
    ASSERT_EQ(mgr->asList.size(), 1u) << "adjacent idle sources are not skipped";
    EXPECT_EQ(Source(0), playing);
    EXPECT_EQ(Filed(kHalf), 0u);
    EXPECT_EQ(mgr->audioDic.count(kHalf), 0u);
    EXPECT_EQ(mgr->audioDic.count(kLong), 1u) << "still filed under the playing source";
    EXPECT_EQ(mgr->audioTypeDic[AudioType::effect].size(), 0u);
    EXPECT_EQ(loader.LiveHandles(), 1u);
    // The dropped sources leave the manager's tables, but their components stay on the object, so
    // the component count may exceed the size of asList.
    EXPECT_EQ(mgr->gameObject().GetComponents<AudioSource>().size(), 4u);
}

TEST_F(AudioMgrTest, DestroyAllReleasesEverythingAndTheObject) {
    mgr->Play(kLong, true, PlayType::NoLimit, AudioType::back);
    mgr->Play(kHalf, false, PlayType::NoLimit, AudioType::effect);
    mgr->SetVoice(AudioType::back, 0.5f);
    platform::Ref<AudioMgr> ref(mgr);
    // Empties the tables at once but the object goes with the next step, which is why mgr can
    // still be read in between.
    mgr->DestroyAll();
    EXPECT_EQ(loader.LiveHandles(), 0u);
    EXPECT_TRUE(mgr->voiceDic.empty());
    EXPECT_TRUE(mgr->asDic.empty());
    EXPECT_TRUE(mgr->audioTypeDic.empty());
    EXPECT_TRUE(mgr->asList.empty());
    EXPECT_TRUE(mgr->audioDic.empty());
    EXPECT_TRUE(mgr->AssetDic.empty());
    engine.Step();
    EXPECT_FALSE(ref);
}

TEST_F(AudioMgrTest, DestroyingTheObjectGivesTheHandlesBack) {
    mgr->Play(kLong, true, PlayType::NoLimit, AudioType::back);
    ASSERT_EQ(loader.LiveHandles(), 1u);
    // Goes round DestroyAll on purpose: the handles must come back when the object is simply
    // destroyed.
    platform::GameObject::Destroy(&mgr->gameObject());
    engine.Step();
    EXPECT_EQ(loader.LiveHandles(), 0u);
}

TEST_F(AudioMgrTest, HallMusicPlaysFromTheContentFolder) {
    const char* env = std::getenv("SALON_TEST_CONTENT");
    const std::string previousRoot = platform::Resources::ContentRoot();
    platform::Resources::SetContentRoot(env && *env ? env : SALON_SOURCE_DIR "/content");
    platform::RegisterAudioLoaders();
    const std::string hall = "Assets/Resources/AudioClip/0.mp3";
    mgr->Play(hall, true, PlayType::OnlyOne, AudioType::back);
    // Can be put back straight away because the clip was loaded during Play; the checks below run
    // with the old root.
    platform::Resources::SetContentRoot(previousRoot);
    ASSERT_EQ(mgr->asList.size(), 1u) << "needs the MPEG audio decoder";
    AudioSource* music = Source(0);
    ASSERT_TRUE(music->clip());
    EXPECT_GT(music->clip()->length(), 2.0f);
    Run(5.0);
    EXPECT_TRUE(music->isPlaying()) << "the hall music loops";
}

}  // namespace
}  // namespace TavoBasic::Common
