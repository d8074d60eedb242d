// Start-up through the real content: the root object, its managers, the panels, the registry.
#include <gtest/gtest.h>

#include <cstdlib>

#include "analytics/ICMgr.h"
#include "content/GameContent.h"
#include "framework/common/AudioMgr.h"
#include "framework/ui/UIMgr.h"
#include "game/character/CameraManager.h"
#include "game/character/GameSceneManager.h"
#include "game/core/GameDefine.h"
#include "game/core/GameIo.h"
#include "game/core/GameManager.h"
#include "game/core/GameManagers.h"
#include "game/core/GlobalGenerator.h"
#include "game/core/Util.h"
#include "game/ui/UIHall.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"

using platform::Engine;
using platform::GameObject;

namespace {

// Each test gets its own engine, built before SetUp and destroyed after TearDown, so the
// GameIo::Reset in TearDown runs while the engine still exists. Resetting at both ends keeps
// objects cached by one test from reaching the next.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameIo::Reset();
        platform::Prefs::DeleteAll();  // the in-memory store: no file is opened here
        const char* content = std::getenv("SALON_TEST_CONTENT");
        // SALON_TEST_CONTENT overrides the content folder when it is set. The fallback joins two
        // adjacent literals, so SALON_SOURCE_DIR has to expand to a string literal.
        platform::Resources::SetContentRoot(content ? content : SALON_SOURCE_DIR "/content");
        RegisterGameContent();
    }
    void TearDown() override { GameIo::Reset(); }

    template <class T>
    int Count(GameObject* object) {
        // Counting components, instead of testing for one, lets a duplicate show up as 2 and a
        // missing one as 0.
        return static_cast<int>(object->GetComponents<T>().size());
    }

    Engine engine;
};

TEST_F(StartupTest, FirstSceneBringsUpTheRootObjectItsManagersAndThePanels) {
    engine.LoadScene(kFirstScene);
    EXPECT_EQ(GameIo::Manager(), nullptr);  // before the entry point's Start
    // This single step runs the entry point's Start; the checks down to the level count rely on it
    // alone.
    engine.Step();

    GameObject* root = GameIo::Manager();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "GameManger");
    EXPECT_EQ(engine.targetFrameRate(), 100);
    EXPECT_FALSE(platform::Input::multiTouchEnabled());
    for (int n : {Count<PanelManager>(root), Count<DialogManager>(root), Count<MusicManager>(root),
                  Count<CameraManager>(root), Count<GameSceneManager>(root)})
        EXPECT_EQ(n, 1);
    EXPECT_NE(GameIo::GameConfig(), nullptr);
    EXPECT_NE(GameIo::UIMgr()->GetUIByPath(GameDefine::UIHall), nullptr);
    EXPECT_NE(GameIo::UIMgr()->GetUIByPath(GameDefine::UIFade), nullptr);
    EXPECT_NE(engine.Find("ICMgr"), nullptr);
    // Comparing two calls shows that the accessor hands back one instance and does not build
    // another on each use.
    EXPECT_EQ(GameIo::UIMgr(), GameIo::UIMgr());
    // The hall's start loaded the current level and started the hall music.
    EXPECT_EQ(platform::Prefs::GetInt("AllGameCount"), 1);
    engine.RunFrames(10);
    const auto* music = GameIo::AudioMgr()->GetAllAS(UIHall::kHallMusic);
    ASSERT_NE(music, nullptr);
    // The size must be asserted before front() below, which is undefined on an empty container.
    ASSERT_EQ(music->size(), 1u);
    EXPECT_TRUE(music->front()->IsPlay());
}

TEST_F(StartupTest, ARootAlreadyInTheSceneIsNotMadeTwice) {
    // The root has to exist before the generator is added: the generator's Start is then expected
    // to find it and create nothing.
    GameObject* root = platform::Resources::Instantiate("Game/GameManager");
    ASSERT_NE(root, nullptr);
    GameObject::Create("GlobalGenerator")->AddComponent<GlobalGenerator>();
    engine.RunFrames(2);
    EXPECT_EQ(engine.FindObjectsOfType<GameManager>().size(), 1u);
    EXPECT_EQ(GameIo::Manager(), root);
    EXPECT_EQ(Count<PanelManager>(root), 1);
    EXPECT_EQ(Count<CameraManager>(root), 1);
}

TEST_F(StartupTest, AudioManagerIsRemadeAfterDestructionWithTheVolumeRule) {
    using TavoBasic::Common::AudioMgr;
    // The settings must be stored before the first GameIo::AudioMgr() call, which creates the
    // manager. Music is false here, and both the back and the effect voice are expected at 0,
    // although the other two switches are true.
    platform::Prefs::SetString("PhoneLocalDataKey", "{\"Shake\":true,\"Music\":false,\"ADS\":true}");
    AudioMgr* first = GameIo::AudioMgr();
    EXPECT_EQ(first->GetVoice(AudioMgr::AudioType::back), 0.0f);
    EXPECT_EQ(first->GetVoice(AudioMgr::AudioType::effect), 0.0f);
    EXPECT_EQ(GameIo::AudioMgr(), first);
    // A value the stored settings would not give: if the second manager reads 0 again, the rule
    // was applied anew and 0.5 was not carried over.
    first->SetVoice(AudioMgr::AudioType::back, 0.5f);
    GameObject::Destroy(&first->gameObject());
    // The step lets the destruction take effect before the accessor is asked again.
    engine.Step();
    AudioMgr* second = GameIo::AudioMgr();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetVoice(AudioMgr::AudioType::back), 0.0f);
}

TEST_F(StartupTest, UtilAddReplacesEveryComponentOfTheKind) {
    GameObject* object = GameObject::Create("Holder");
    auto* a = object->AddComponent<PanelManager>();
    object->AddComponent<PanelManager>();
    // Both earlier components are marked for removal and a third is added, so until the step three
    // coexist and Get still finds the first one, `a`.
    auto* fresh = Util::Add<PanelManager>(object);
    EXPECT_NE(fresh, a);
    EXPECT_EQ(Util::Get<PanelManager>(object), a) << "the old ones are found until the end of the frame";
    engine.Step();
    EXPECT_EQ(Count<PanelManager>(object), 1);
    EXPECT_EQ(Util::Get<PanelManager>(object), fresh);
    // A null object gives null from both helpers, so callers can pass on a failed lookup.
    EXPECT_EQ(Util::Add<PanelManager>(static_cast<GameObject*>(nullptr)), nullptr);
    EXPECT_EQ(Util::Get<PanelManager>(nullptr), nullptr);
}

TEST_F(StartupTest, LevelAnalyticsKeysGoToEveryService) {
    engine.LoadScene(kFirstScene);
    engine.Step();
    GameManager* gm = GameIo::GameManager();
    ASSERT_NE(gm, nullptr);
    gm->StartSendEvent(0);
    gm->EndSendEvent(12);
    const auto& sent = gm->iCMgr->Sent();
    ASSERT_EQ(sent.size(), 2u);
    // The level number is appended to the key as it is, 0 included. The two prefixes differ in
    // letter case, and the comparison is exact.
    EXPECT_EQ(sent[0].call.key, "event_start_level0");
    EXPECT_EQ(sent[1].call.key, "event_End_level12");
    EXPECT_EQ(sent[1].call.icSdkEnum, InformationCollection::IcSdkEnum::All);
    EXPECT_EQ(sent[1].kind, InformationCollection::ICMgr::FunctionStructEnum::SendEvent_KEY);
}

}  // namespace
