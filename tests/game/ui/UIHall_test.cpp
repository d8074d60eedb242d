// The hall, its settings menu and its debug panel, driven by a scripted finger.
#include "game/ui/UIHall.h"

#include <gtest/gtest.h>

#include <vector>

#include "PanelTestSupport.h"
#include "framework/common/AudioMgr.h"
#include "framework/ui/GameTweenBase.h"
#include "game/config/AccountData.h"
#include "game/config/PhoneData.h"
#include "game/config/UserData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameDefine.h"
#include "game/ui/UISet.h"
#include "game/ui/UIWG.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/tween/Tweens.h"

using paneltest::PanelTest;
using platform::GameObject;
using platform::HapticTypes;

namespace {

// Base of the fixtures for the hall, its settings and its debug panel. The hall is already open
// once PanelTest has set up, so no test here opens it.
class UIHallTest : public PanelTest {
protected:
    // Looks the hall up on every call and gives null once it is closed, so a result must not be
    // kept across a click that closes it.
    UIHall* Hall() { return dynamic_cast<UIHall*>(UI().GetUIByPath(GameDefine::UIHall)); }
    std::string TextOf(const char* name) {
        GameObject* object = engine.Find(name);
        // The placeholder turns a missing object into a readable text mismatch instead of a null
        // dereference.
        return object ? object->GetComponent<platform::Text>()->text() : "<none>";
    }
};

TEST_F(UIHallTest, CurrenciesShowTheDollarPrefixAndFollowTheAccount) {
    ASSERT_NE(Hall(), nullptr);
    for (const char* name : {"Game_Gold", "Game_Coupon", "Game_Star"}) EXPECT_EQ(TextOf(name), "$0") << name;
    AccountData& account = *UserData::Instance()->AccountData;
    account.UpdateGold(12);
    account.UpdateCoupon(3);
    account.UpdateStar(40);
    // No frame is stepped between the updates and these checks, so the labels must change within
    // the update call itself.
    EXPECT_EQ(TextOf("Game_Gold"), "$12");
    EXPECT_EQ(TextOf("Game_Coupon"), "$3");
    EXPECT_EQ(TextOf("Game_Star"), "$40");
}

TEST_F(UIHallTest, StartStartsTheLevelAndClosesTheHall) {
    GameStateMgr* flow = GameStateMgr::Instance();
    // Both values start away from zero, so the checks after the click prove a reset and not just
    // an untouched default.
    flow->ConfigIndex = 3;
    flow->CurModeCount = 2;
    // The reference is taken while the hall is alive. It turns false when the object is destroyed,
    // where a raw pointer would dangle and could not be tested.
    platform::Ref<GameObject> hall(&Hall()->gameObject());
    ASSERT_TRUE(Click("Start"));
    EXPECT_EQ(flow->ConfigIndex, 0);
    EXPECT_EQ(flow->CurModeCount, 0);
    ASSERT_NE(flow->UIGameProcess.Get(), nullptr);
    EXPECT_EQ(UI().GetUIByPath(GameDefine::UIGameProcess), flow->UIGameProcess.Get());
    EXPECT_EQ(UI().GetUIByPath(GameDefine::UIHall), nullptr);
    EXPECT_FALSE(hall);  // destroyed by the close, not hidden
    EXPECT_EQ(EventManager::ListenerCount(EventKey::AccountUpdates), 0u);
}

TEST_F(UIHallTest, OpenMenuTwicePlaysTheOpeningThenTheClosingTweenAndLeavesTheMenuHidden) {
    UIHall* hall = Hall();
    GameObject* menu = hall->menuRoot.Get();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->activeSelf());
    GameObject* button = engine.Find("OpenMenu");
    // The test relies on the order of this list: index 0 is the opening tween and index 1 the
    // closing one. The start callbacks record those indices, so the final {0, 1} proves that each
    // played once and in that order.
    std::vector<TavoBasic::UI::GameTweenBase*> tweens =
        TavoBasic::UI::TweenExtensions::GetTweens(&button->transform());
    ASSERT_EQ(tweens.size(), 2u);
    std::vector<int> starts;
    tweens[0]->onStart.AddListener([&] { starts.push_back(0); });
    tweens[1]->onStart.AddListener([&] { starts.push_back(1); });

    ASSERT_TRUE(Click("OpenMenu"));
    EXPECT_TRUE(menu->activeSelf());
    RunSeconds(0.5f);
    // Euler angles are read in the 0 to 360 range, so a quarter turn to -90 degrees appears as
    // 270.
    EXPECT_NEAR(button->transform().eulerAngles().z, 270.0f, 0.5f);
    ASSERT_TRUE(Click("OpenMenu"));
    // The menu hides on the click itself, while the button still has its turn back to play.
    EXPECT_FALSE(menu->activeSelf());
    RunSeconds(0.5f);
    const float z = button->transform().eulerAngles().z;
    // The rest angle lies on the wrap-around, so a rounding error may read as 0.1 or as 359.9.
    // Both sides are accepted.
    EXPECT_TRUE(z < 0.5f || z > 359.5f) << z;
    EXPECT_EQ(starts, (std::vector<int>{0, 1}));
}

TEST_F(UIHallTest, StartButtonShakesOnTheFirstFrameAndEveryFiveSeconds) {
    platform::Transform& start = engine.Find("Start")->transform();
    struct Sample {
        float at;
        bool shaking;
    };
    // Times must rise, because the loop only steps the clock forward. Shakes begin near 0, 5 and
    // 10 s: 0.5, 5.5 and 10.5 fall inside one, 2.0 and 7.0 come after one has ended, and 4.9 is
    // just before the second.
    const Sample samples[] = {{0.5f, true}, {2.0f, false}, {4.9f, false},
                              {5.5f, true}, {7.0f, false}, {10.5f, true}};
    for (const Sample& s : samples) {
        while (platform::Time::time() < s.at) engine.Step();
        SCOPED_TRACE(s.at);
        EXPECT_EQ(platform::Tweens::IsTweening(start), s.shaking);
        if (!s.shaking) {
            // A shake has to end on exactly the original scale, otherwise repeated shakes would
            // leave the button drifting in size.
            EXPECT_EQ(start.localScale(), glm::vec3(1.0f));
        }
    }
}

class UISetTest : public UIHallTest {
protected:
    PhoneLocalData& Settings() { return GameIo::PhoneData()->LocalData(); }
    bool OffShown(const char* button) {
        // The off image is taken as the button's first child, so reordering the children in the
        // prefab breaks this lookup.
        return engine.Find(button)->transform().GetChild(0)->gameObject().activeSelf();
    }
    float Volume(TavoBasic::Common::AudioMgr::AudioType type) { return GameIo::AudioMgr()->GetVoice(type); }
};

TEST_F(UISetTest, TogglesShowTheirOffImagesAndTheSoundSettingMutesBoth) {
    using Type = TavoBasic::Common::AudioMgr::AudioType;
    ASSERT_TRUE(Click("OpenMenu"));
    EXPECT_FALSE(OffShown("shake"));
    EXPECT_FALSE(OffShown("music"));
    struct Step {
        const char* button;
        bool shake, music, shakeOff, musicOff;
        float volume;
    };
    // The rows build on each other, since no setting is reset between clicks. Volume follows the
    // music column alone: it stays 1 after the first shake click, drops to 0 with music off, stays
    // 0 when shake comes back on, and returns with music. The ads click changes nothing.
    const Step steps[] = {
        {"shake", false, true, true, false, 1.0f}, {"music", false, false, true, true, 0.0f},
        {"ads", false, false, true, true, 0.0f},   {"shake", true, false, false, true, 0.0f},
        {"music", true, true, false, false, 1.0f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        ASSERT_TRUE(Click(s.button));
        EXPECT_EQ(Settings().Shake, s.shake);
        EXPECT_EQ(Settings().Music, s.music);
        EXPECT_TRUE(Settings().ADS);
        EXPECT_EQ(OffShown("shake"), s.shakeOff);
        EXPECT_EQ(OffShown("music"), s.musicOff);
        EXPECT_EQ(Volume(Type::back), s.volume);
        EXPECT_EQ(Volume(Type::effect), s.volume);
    }
}

TEST_F(UISetTest, SettingsAreStoredWhenTheHallGoesAndNotBefore) {
    ASSERT_TRUE(Click("OpenMenu"));
    ASSERT_TRUE(Click("shake"));
    ASSERT_TRUE(Click("music"));
    ASSERT_TRUE(Click("OpenMenu"));  // closing the menu keeps the panel, so nothing is stored yet
    // The key must still be absent here, although both settings have already changed in memory.
    EXPECT_FALSE(platform::Prefs::HasKey(PhoneLocalData::PhoneLocalDataKey));
    ASSERT_TRUE(Click("Start"));
    // Starting the level closes the hall, and that is when the settings are written. The
    // comparison is on the exact text, so field order and spacing count as part of the stored
    // format.
    EXPECT_EQ(platform::Prefs::GetString(PhoneLocalData::PhoneLocalDataKey, ""),
              "{\"Shake\":false,\"Music\":false,\"ADS\":true}");
}

class UIWGTest : public UIHallTest {
protected:
    // Gives null when the hall has no debug panel. It reads the hall anew each time, so it works
    // only while the hall is open.
    UIWG* Debug() {
        GameObject* panel = Hall()->debugPanel.Get();
        return panel ? panel->GetComponent<UIWG>() : nullptr;
    }
    void OpenDebug() {
        // The taps must all fall within the tap window to count as one run. An ASSERT that fails
        // here returns from this helper only, not from the calling test.
        for (int i = 0; i < UIHall::kDebugTaps; ++i) ASSERT_TRUE(Click("Version"));
        ASSERT_TRUE(Hall()->debugPanel->activeSelf());
    }
    // Types into an input field the way a player does: tap it, type, press enter.
    void Type(const char* field, const std::string& text) {
        // Clears the old text so the typed characters do not append to it, and without notifying,
        // so the clearing is not itself taken as an edit.
        engine.Find(field)->GetComponent<platform::InputField>()->SetTextWithoutNotify("");
        ASSERT_TRUE(Click(field));
        // The newline acts as enter and ends the edit; the frame after it lets the field handle
        // the input.
        platform::EventSystem::current().SendText(text + "\n");
        engine.Step();
    }
    // Counts the pulses since the recorder was last cleared, so tests clear it just before the
    // part they measure.
    size_t Pulses() { return haptics.recorder().Pulses().size(); }
};

TEST_F(UIWGTest, FiveQuickTapsOnTheVersionLabelOpenTheDebugPanelAndCloseShutsIt) {
    GameObject* panel = Hall()->debugPanel.Get();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < UIHall::kDebugTaps - 1; ++i) ASSERT_TRUE(Click("Version"));
    EXPECT_FALSE(panel->activeSelf());
    // Taps spread wider than the window start the count again.
    RunSeconds(UIHall::kDebugTapWindow + 0.1f);
    // Had the earlier taps still counted, this one would complete the run and open the panel.
    // Instead it is the first of a new run, which the loop below completes.
    ASSERT_TRUE(Click("Version"));
    EXPECT_FALSE(panel->activeSelf());
    for (int i = 0; i < UIHall::kDebugTaps - 1; ++i) ASSERT_TRUE(Click("Version"));
    EXPECT_TRUE(panel->activeSelf());
    // While it is open it covers the hall.
    EXPECT_FALSE(platform::UIFinger::CanClick("Start"));
    ASSERT_TRUE(Click("CloseWG"));
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(platform::UIFinger::CanClick("Start"));
}

TEST_F(UIWGTest, DropdownOffersEveryHapticKindInValueOrder) {
    OpenDebug();
    engine.Step();
    const auto& options = Debug()->Dropdown->options();
    // An option's index doubles as the haptic kind's value, so the order matters as much as the
    // names: index 6, chosen in the next test, has to be HeavyImpact.
    const std::vector<std::string> expected = {"Selection",   "Success",      "Warning",    "Failure",
                                               "LightImpact", "MediumImpact", "HeavyImpact"};
    ASSERT_EQ(options.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(options[i].text, expected[i]);
    EXPECT_EQ(Debug()->Dropdown->value(), 0);
}

TEST_F(UIWGTest, ShakePlaysTheChosenKindOnceEvenWithVibrationOff) {
    GameIo::PhoneData()->LocalData().Shake = false;
    OpenDebug();
    engine.Step();
    UIWG* wg = Debug();
    wg->Dropdown->SetValue(6);
    wg->time = 1e9f;  // keep the held-pointer repeat out of this count
    // Cleared after the dropdown is set, so only the click's own pulse is counted.
    haptics.recorder().Clear();
    ASSERT_TRUE(Click("shake"));
    ASSERT_EQ(Pulses(), 1u);
    EXPECT_EQ(haptics.recorder().Pulses()[0].kind, HapticTypes::HeavyImpact);
}

TEST_F(UIWGTest, HoldingThePointerRepeatsTheHapticEveryInterval) {
    OpenDebug();
    engine.Step();
    struct Case {
        const char* cd;
        int minimum, maximum;  // pulses over one second held (100 frames)
    };
    // With 0 every held frame plays.
    const Case cases[] = {{"0.1", 9, 11}, {"0.25", 4, 5}, {"0", 100, 101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cd);
        Type("input", c.cd);
        // Lets the typing and its tap settle before the recorder is cleared, so their pulses stay
        // out of the count.
        RunSeconds(0.5f);
        haptics.recorder().Clear();
        int held = 0;
        auto finger = platform::UIFinger::Finger();
        finger->Press({540.0f, 1700.0f}).Hold(1.0f).Release();  // on the debug panel's title
        // Runs until the script has finished and the pointer is really up, counting the frames on
        // which it is down. For the zero interval that count must equal the pulses exactly.
        while (!finger->Finished() || platform::Input::GetPointer()) {
            engine.Step();
            if (platform::Input::GetPointer()) ++held;
        }
        engine.Step();
        EXPECT_GE(static_cast<int>(Pulses()), c.minimum);
        EXPECT_LE(static_cast<int>(Pulses()), c.maximum);
        if (std::string(c.cd) == "0") {
            EXPECT_EQ(static_cast<int>(Pulses()), held);
        }
    }
    // With the haptic group hidden, holding plays nothing.
    ASSERT_TRUE(Click("Haptic"));
    EXPECT_FALSE(Debug()->Haptic->activeSelf());
    haptics.recorder().Clear();
    platform::UIFinger::Finger()->Press({540.0f, 1700.0f}).Hold(0.5f).Release();
    RunSeconds(0.7f);
    EXPECT_EQ(Pulses(), 0u);
    ASSERT_TRUE(Click("Haptic"));
    EXPECT_TRUE(Debug()->Haptic->activeSelf());
}

TEST_F(UIWGTest, InputsTakeNumbersAndLeaveTheValueOnAnythingElse) {
    OpenDebug();
    engine.Step();
    UIWG* wg = Debug();
    ::GameConfig* config = GameIo::GameConfig();
    struct Case {
        const char* field;
        std::string text;  // set directly, past the field's character filter
        float cd;
        int32_t level;
    };
    // The expected values carry over from row to row, so a rejected text must leave the last
    // accepted number. Text counts as a whole: "1.5.2" is not read as 1.5, nor "2.5" as level 2.
    // Outer spaces are allowed, "inf" is refused, and 3000000000 is refused because it exceeds the
    // 32-bit maximum of 2147483647. A negative level is accepted.
    const Case cases[] = {
        {"input", "0.25", 0.25f, 0},
        {"input", "abc", 0.25f, 0},
        {"input", "", 0.25f, 0},
        {"input", "-", 0.25f, 0},
        {"input", "1.5.2", 0.25f, 0},
        {"input", "inf", 0.25f, 0},
        {"input", " 2 ", 2.0f, 0},
        {"levelIndex", "7", 2.0f, 7},
        {"levelIndex", "x7", 2.0f, 7},
        {"levelIndex", "2.5", 2.0f, 7},
        {"levelIndex", "3000000000", 2.0f, 7},
        {"levelIndex", "-3", 2.0f, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
        platform::InputField* field = engine.Find(c.field)->GetComponent<platform::InputField>();
        // SetText needs an edit around it: activating begins one, and deactivating ends it, after
        // which the values are checked.
        field->ActivateInputField();
        field->SetText(c.text);
        field->DeactivateInputField();
        // Exact comparison works because 0.25 and 2.0 have exact float representations.
        EXPECT_EQ(wg->cd, c.cd);
        EXPECT_EQ(config->levelIndex, c.level);
    }
    // Typed through the keyboard, the field's own filter drops what is not a digit.
    Type("levelIndex", "4a");
    EXPECT_EQ(config->levelIndex, 4);
}

TEST_F(UIWGTest, TheDropdownChoiceIsWrittenToTheErrorLog) {
    OpenDebug();
    engine.Step();
    std::vector<std::string> errors;
    const int hook =
        platform::Log::AddHook([&](const std::string& message, const std::string&, platform::LogLevel level) {
            if (level == platform::LogLevel::Error) errors.push_back(message);
        });
    Debug()->Dropdown->SetValue(3);
    // The hook captures a local vector by reference, so it is removed before the first ASSERT,
    // which could return early and leave it pointing at a dead object.
    platform::Log::RemoveHook(hook);
    ASSERT_FALSE(errors.empty());
    // Only the chosen index has to appear in the message; its wording is left free.
    EXPECT_NE(errors.back().find('3'), std::string::npos);
}

}  // namespace
