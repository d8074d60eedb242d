// The step strip over the shipped levels of one, two and four steps, driven by the flow's events,
// and its items' three states.
#include "game/ui/UIGameProcess.h"

#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "game/config/Gamelevel.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameDefine.h"
#include "game/core/GameManager.h"
#include "game/ui/UIProcessItem.h"
#include "platform/tween/Tweens.h"

using paneltest::PanelTest;
using platform::GameObject;

namespace {

// One run of the parameterised test. The steps value is what the test expects, not an input: it is
// asserted against the loaded level's configuration first, so editing a shipped level fails there
// before any strip check is reached.
struct StripCase {
    int level;  // shipped level with this many steps
    int steps;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to name the parameter in
// failure output. It has to stay in the same namespace as the struct, or the output falls back to
// a raw byte dump.
void PrintTo(const StripCase& c, std::ostream* os) {
    *os << "level " << c.level << " (" << c.steps << " steps)";
}

class UIGameProcessTest : public PanelTest, public ::testing::WithParamInterface<StripCase> {
protected:
    // The level is loaded before the panel opens, so the strip finds the step configuration it
    // makes its items from. One frame then passes before a test looks at the result.
    UIGameProcess* OpenStrip() {
        LoadLevel(GetParam().level);
        auto* strip = Open<UIGameProcess>(GameDefine::UIGameProcess);
        engine.Step();
        return strip;
    }
    // The flow enters a step: it counts it, then posts.
    void Enter() {
        // Listeners run inside PostEvent, so the count has to be raised before the post for them
        // to see the step now being entered.
        ++GameStateMgr::Instance()->CurModeCount;
        EventManager::PostEvent(EventKey::EnterGameMode);
    }
    void Exit() { EventManager::PostEvent(EventKey::ExitGameMode); }

    static glm::vec3 At(const platform::Ref<GameObject>& slot) { return slot->transform().position(); }
    // Compares world positions, so an item and its slot may have different parents. The small
    // tolerance absorbs rounding left by the move.
    static void ExpectAt(UIProcessItem* item, const platform::Ref<GameObject>& slot) {
        EXPECT_NEAR(glm::distance(item->transform().position(), At(slot)), 0.0f, 0.01f);
    }
};

TEST_P(UIGameProcessTest, ItemsMoveFromUpcomingThroughCurrentToDone) {
    const int n = GetParam().steps;
    UIGameProcess* strip = OpenStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(GameIo::GameData()->curLevel()->Config.size(), static_cast<size_t>(n));
    ASSERT_EQ(strip->UIProcessItems.size(), static_cast<size_t>(n));
    // A level with a single step has no sequence to show, so its strip goes without the
    // background.
    EXPECT_EQ(strip->BG->activeSelf(), n > 1);
    // The strip stays hidden until the first step is entered; the first Enter in the loop below is
    // what shows it.
    EXPECT_FALSE(strip->root->activeSelf());
    for (const auto& item : strip->UIProcessItems) {
        EXPECT_FALSE(item->gameObject().activeSelf());
        ExpectAt(item.Get(), strip->intiPos);
        EXPECT_EQ(item->state(), UIProcessItem::kUpcoming);
    }

    for (int step = 0; step < n; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (step == 0) {
            Enter();
            EXPECT_TRUE(strip->root->activeSelf());
        } else {
            // Leaving a step is what advances the strip: the finished item goes left and the next
            // one takes the centre. The count is raised and the entry posted only afterwards,
            // which would expose a strip that advanced a second time on entry.
            Exit();  // leaves step - 1, enters step
            ++GameStateMgr::Instance()->CurModeCount;
            EventManager::PostEvent(EventKey::EnterGameMode);  // a later entry changes nothing
        }
        // The extra 0.05 s takes the clock past the end of the move, so the positions checked are
        // resting ones.
        RunSeconds(UIGameProcess::kMoveTime + 0.05f);
        UIProcessItem* current = strip->UIProcessItems[static_cast<size_t>(step)].Get();
        EXPECT_EQ(strip->enterItem.Get(), current);
        EXPECT_EQ(current->state(), UIProcessItem::kCurrent);
        ExpectAt(current, strip->centerPos);
        // Done items keep their own index as slot. With four steps and step 2 current, items 0 and
        // 1 sit in leftPos[0] and leftPos[1].
        for (int done = 0; done < step; ++done) {
            UIProcessItem* item = strip->UIProcessItems[static_cast<size_t>(done)].Get();
            EXPECT_EQ(item->state(), UIProcessItem::kDone);
            ExpectAt(item, strip->leftPos[static_cast<size_t>(done)]);
        }
        // The next two wait in the right slots (a last one alone in the second), the rest hidden.
        const int upcoming = n - step - 1;
        // Four steps at step 0 leave three upcoming: items 1 and 2 take rightPos[0] and
        // rightPos[1], and item 3 stays hidden at the start point. At step 2 only item 3 is left,
        // so it takes rightPos[1].
        for (int k = 0; k < upcoming; ++k) {
            UIProcessItem* item = strip->UIProcessItems[static_cast<size_t>(step + 1 + k)].Get();
            if (k >= 2) {
                EXPECT_FALSE(item->gameObject().activeSelf());
                ExpectAt(item, strip->intiPos);
                continue;
            }
            EXPECT_TRUE(item->gameObject().activeSelf());
            ExpectAt(item, strip->rightPos[upcoming == 1 ? 1 : static_cast<size_t>(k)]);
        }
        // The current item has already left this list, so its size is the number of upcoming steps
        // alone.
        EXPECT_EQ(strip->NoEnterList.size(), static_cast<size_t>(upcoming));
    }

    // The last step's exit: done, and on the next done slot unless it is the only item.
    Exit();
    RunSeconds(UIGameProcess::kMoveTime + 0.05f);
    UIProcessItem* last = strip->UIProcessItems.back().Get();
    EXPECT_EQ(last->state(), UIProcessItem::kDone);
    EXPECT_EQ(strip->DoneList.size(), static_cast<size_t>(n));
    // With four steps the last item ends in leftPos[3]. With one step it turns to done but stays
    // in the centre.
    ExpectAt(last, n == 1 ? strip->centerPos : strip->leftPos[static_cast<size_t>(n - 1)]);
}

// The suffix is built from the step count, and GoogleTest requires unique names within a suite, so
// two cases with the same number of steps would clash.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, UIGameProcessTest,
                         ::testing::Values(StripCase{3, 1}, StripCase{0, 2}, StripCase{4, 4}),
                         [](const auto& info) { return std::to_string(info.param.steps) + "Steps"; });

class UIGameProcessEventsTest : public PanelTest {};

TEST_F(UIGameProcessEventsTest, TheStripStopsListeningWhenItCloses) {
    // Others listen to the same events (the customer, the step watcher): count the strip's share.
    const char* keys[] = {EventKey::EnterGameMode, EventKey::ExitGameMode, EventKey::UpdateGameModePro};
    std::vector<size_t> before;
    // The baseline is taken before the level loads and the strip opens, so the checks below
    // compare differences and not absolute counts.
    for (const char* key : keys) before.push_back(EventManager::ListenerCount(key));
    LoadLevel(0);
    auto* strip = Open<UIGameProcess>(GameDefine::UIGameProcess);
    engine.Step();
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(EventManager::ListenerCount(keys[i]), before[i] + 1) << keys[i];
    strip->Close();
    // The count is read a frame after Close, so the test does not require the listeners to be gone
    // within the call itself.
    engine.Step();
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(EventManager::ListenerCount(keys[i]), before[i]) << keys[i];
}

TEST_F(UIGameProcessEventsTest, InjectionStepsGetNoItemsWhileTheGameIsNotActive) {
    // The flag is cleared before the level loads and the strip opens, because it decides which
    // steps get an item: three steps in the level, two items in the strip.
    GameIo::GameManager()->SetGameActive(false);
    LoadLevel(5);  // injection, wrinkle, tattoo
    auto* strip = Open<UIGameProcess>(GameDefine::UIGameProcess);
    engine.Step();
    ASSERT_EQ(strip->UIProcessItems.size(), 2u);
    const auto& icons = GameIo::GameConfig()->ModeIcon;
    // Items are numbered after the skipped step is left out, so item 0 shows the level's second
    // step and item 1 its third.
    EXPECT_EQ(strip->UIProcessItems[0]->icon->sprite()->texture, icons[2].Get());
    EXPECT_EQ(strip->UIProcessItems[1]->icon->sprite()->texture, icons[1].Get());
    // The flow skips the injection without counting it: the wrinkle step is entered first.
    GameStateMgr::Instance()->CurModeCount = 1;
    EventManager::PostEvent(EventKey::EnterGameMode);
    EventManager::PostEvent(EventKey::ExitGameMode);
    // One entry makes item 0 current, and one exit makes it done and item 1 current. An index that
    // still counted the injection would be off by one here.
    EXPECT_EQ(strip->UIProcessItems[0]->state(), UIProcessItem::kDone);
    EXPECT_EQ(strip->UIProcessItems[1]->state(), UIProcessItem::kCurrent);
    GameIo::GameManager()->SetGameActive(true);
}

class UIProcessItemTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The item under test is the strip's own template: the panel is instantiated only to reach
        // its item field, which is then cloned. No level or flow is involved, so the item's state
        // changes only when a test sets it.
        GameObject* object = platform::Resources::Instantiate(GameDefine::UIGameProcess);
        item = object->GetComponent<UIGameProcess>()->item->Instantiate()->GetComponent<UIProcessItem>();
    }
    static bool Shown(const platform::Ref<platform::Image>& image) {
        return image->gameObject().activeSelf();
    }
    static float Scale(const platform::Ref<platform::Image>& image) {
        return image->transform().localScale().x;
    }

    UIProcessItem* item = nullptr;
};

TEST_F(UIProcessItemTest, EachStateShowsItsBackgroundAndPlaysItsTween) {
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->state(), UIProcessItem::kUpcoming);
    EXPECT_TRUE(Shown(item->stateBG_0));
    EXPECT_TRUE(Shown(item->icon));
    EXPECT_FLOAT_EQ(Scale(item->icon), 0.5f);

    item->SetState(UIProcessItem::kCurrent);
    EXPECT_FALSE(Shown(item->stateBG_0));
    EXPECT_TRUE(Shown(item->stateBG_1));
    EXPECT_FLOAT_EQ(Scale(item->stateBG_1), 0.5f);
    // A quarter of a second lands inside the grow, so the scale must be strictly between its ends.
    // The further 0.3 s brings the total to 0.55 s, by which time both images are at full size.
    RunSeconds(0.25f);
    EXPECT_GT(Scale(item->icon), 0.5f);
    EXPECT_LT(Scale(item->icon), 1.0f);
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(Scale(item->stateBG_1), 1.0f);
    EXPECT_FLOAT_EQ(Scale(item->icon), 1.0f);

    item->SetState(UIProcessItem::kDone);
    EXPECT_TRUE(Shown(item->stateBG_2));
    EXPECT_FALSE(Shown(item->stateBG_1));
    EXPECT_FALSE(Shown(item->icon));
    EXPECT_FLOAT_EQ(Scale(item->stateBG_2), 2.25f);  // a from-tween jumps to 1 + 1.25 at once
    RunSeconds(0.55f);
    EXPECT_FLOAT_EQ(Scale(item->stateBG_2), 1.0f);

    // Back to upcoming mid-tween: the icon's grow is stopped where it is and set to half size.
    item->SetState(UIProcessItem::kCurrent);
    RunSeconds(0.1f);
    item->SetState(UIProcessItem::kUpcoming);
    // Long enough for the interrupted grow to have finished. If it were still running, the icon
    // would have left 0.5 by now.
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(Scale(item->icon), 0.5f);
}

TEST_F(UIProcessItemTest, TheIconIsTheProcedureIconOfTheConfiguration) {
    LevelConfig step;
    step.GameModeString = EGameLevelModeString::眼袋;
    // The icon is picked from the step's mode string, so a configuration with nothing else filled
    // in is enough.
    item->InitData(step, false);
    ASSERT_NE(item->icon->sprite(), nullptr);
    EXPECT_EQ(item->icon->sprite()->texture, GameIo::GameConfig()->ModeIcon[3].Get());
}

}  // namespace
