// The level-end panel: the reward draws, the unlock gauge of the shipped levels, the buttons' reveal.
#include "game/ui/UIGameEnd.h"

#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "framework/ui/UIPanelData.h"
#include "game/config/AccountData.h"
#include "game/config/Gamelevel.h"
#include "game/config/UserData.h"
#include "game/core/GameDefine.h"
#include "game/core/GameManager.h"
#include "platform/core/Time.h"
#include "platform/tween/Tweens.h"

using paneltest::PanelTest;
using platform::GameObject;

namespace {

class UIGameEndTest : public PanelTest {
protected:
    UIGameEnd* OpenEnd() {
        auto* panel = Open<UIGameEnd>(GameDefine::UIGameEnd);
        // Taken before the first frame, so the times given to `RunUntil` count from the panel's
        // creation.
        start = platform::Time::time();
        engine.Step();
        return panel;
    }
    // Steps to a time since opening, not for a duration, so successive calls do not add up their
    // rounding. A time already past runs no frame.
    void RunUntil(float sinceOpen) {
        while (platform::Time::time() < start + sinceOpen) engine.Step();
    }
    AccountData& Account() { return *UserData::Instance()->AccountData; }

    float start = 0.0f;
};

TEST_F(UIGameEndTest, TheRewardAddsZeroToFortyNineGoldAndZeroToNineCoupons) {
    // A star count other than zero lets the check below notice a reset as well as an award.
    Account().UpdateStar(3);
    int zeroCoupons = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        // Seeded before the panel opens, because the rewards are drawn while it opens. Fixed seeds
        // make each run repeat the same sixty draws.
        platform::Random::InitState(seed);
        // This has to be a copy: `Account()` returns the live record, and through a reference both
        // differences would be 0.
        const AccountData before = Account();
        UIGameEnd* panel = OpenEnd();
        ASSERT_NE(panel, nullptr);
        const int gold = Account().Gold - before.Gold, coupons = Account().Coupon - before.Coupon;
        EXPECT_EQ(gold, panel->goldAward);
        EXPECT_EQ(coupons, panel->couponAward);
        EXPECT_GE(gold, 0);
        EXPECT_LT(gold, UIGameEnd::kGoldDrawEnd);
        EXPECT_GE(coupons, 0);
        EXPECT_LT(coupons, UIGameEnd::kCouponDrawEnd);
        EXPECT_EQ(Account().Star, 3);
        EXPECT_EQ(panel->UIPanelData->Texts.at("GoldAward")->text(), "+" + std::to_string(gold));
        EXPECT_EQ(panel->UIPanelData->Texts.at("CouponAward")->text(), "+" + std::to_string(coupons));
        zeroCoupons += coupons == 0;
        // The panel is closed and a frame run so that the next seed opens a new one, which draws
        // again.
        panel->Close();
        engine.Step();
    }
    // The draws are stored with the account.
    EXPECT_EQ(platform::Prefs::GetInt("DefineAccount_AccountData_Gold"), Account().Gold);
    EXPECT_EQ(platform::Prefs::GetInt("DefineAccount_AccountData_Coupon"), Account().Coupon);
    EXPECT_GT(zeroCoupons, 0);  // a draw of 0 is possible (one in ten)
}

// One shipped level and what its end panel should show. `kind` is an index into `unlockAnim`, and
// `percent` is checked only where `gauge` is true.
struct GaugeCase {
    int level;
    bool gauge;
    int kind;
    int percent;
};
void PrintTo(const GaugeCase& c, std::ostream* os) { *os << "level " << c.level; }

class UIGameEndGaugeTest : public UIGameEndTest, public ::testing::WithParamInterface<GaugeCase> {};

TEST_P(UIGameEndGaugeTest, TheGaugeCountsUpAndTheButtonsFollowItsDelay) {
    const GaugeCase& c = GetParam();
    LoadLevel(c.level);
    const std::shared_ptr<Gamelevel>& level = GameIo::GameManager()->Gamelevel;
    // Stops here if the shipped level no longer agrees with the table, since the later checks
    // would then mislead.
    ASSERT_EQ(level->doneEvent, c.gauge);
    UIGameEnd* panel = OpenEnd();
    EXPECT_TRUE(panel->winView->activeSelf());
    EXPECT_FALSE(panel->btRoot->activeSelf());
    EXPECT_FALSE(platform::UIFinger::CanClick("Next"));

    // The view is still hidden, so the label is looked up with inactive objects included. The fill
    // image has to be on the view's first child.
    GameObject* view = panel->unlockAnim[static_cast<size_t>(c.kind)].Get();
    platform::Image* fill = view->transform().GetChild(0)->gameObject().GetComponent<platform::Image>();
    platform::Text* label = view->GetComponentInChildren<platform::Text>(true);
    // The checks at 0.45 s and 0.55 s enclose the moment the gauge appears, 0.5 s after opening.
    RunUntil(0.45f);
    EXPECT_FALSE(view->activeSelf());
    if (c.gauge) {
        EXPECT_EQ(label->text(), "0%");
    }
    RunUntil(0.55f);
    EXPECT_EQ(view->activeSelf(), c.gauge);
    // The buttons wait for a different delay when there is a gauge. Checking 0.03 s to either side
    // pins the reveal down while leaving room for whole frames.
    const float reveal = c.gauge ? UIGameEnd::kRevealWithGauge : UIGameEnd::kRevealWithoutGauge;
    RunUntil(reveal - 0.03f);
    EXPECT_FALSE(panel->btRoot->activeSelf());
    RunUntil(reveal + 0.03f);
    EXPECT_TRUE(panel->btRoot->activeSelf());
    EXPECT_TRUE(platform::Tweens::IsTweening(panel->btRoot->transform()));

    RunUntil(1.53f);  // the gauge has run from 0.5 s to 1.5 s
    if (c.gauge) {
        // For level 5 the fill ends at 40 / 100 = 0.4 and the label at "40%".
        EXPECT_FLOAT_EQ(fill->fillAmount(), static_cast<float>(c.percent) / 100.0f);
        EXPECT_EQ(label->text(), std::to_string(c.percent) + "%");
        EXPECT_TRUE(platform::Tweens::IsTweening(label->transform()));  // the shake at the end
    }
    // Views of other kinds have to stay hidden, and so does the level's own view when it has no
    // gauge, as with kind 1 on level 3.
    for (size_t k = 0; k < panel->unlockAnim.size(); ++k)
        if (static_cast<int>(k) != c.kind || !c.gauge) {
            EXPECT_FALSE(panel->unlockAnim[k]->activeSelf()) << k;
        }
    for (const char* name : {"Next", "Update", "AD"}) EXPECT_TRUE(platform::UIFinger::CanClick(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, UIGameEndGaugeTest,
                         ::testing::Values(GaugeCase{2, true, 0, 100}, GaugeCase{5, true, 2, 40},
                                           GaugeCase{3, false, 1, 50}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(UIGameEndTest, AnUnlockKindWithoutAViewPlaysNoGauge) {
    LoadLevel(2);
    // A copy: the loaded level is shared with the level index for the whole run.
    auto level = std::make_shared<Gamelevel>(*GameIo::GameManager()->Gamelevel);
    level->unlockKind = 9;
    // The altered copy has to be in place before the panel opens and looks for a view of its kind.
    GameIo::GameManager()->Gamelevel = level;
    UIGameEnd* panel = OpenEnd();
    RunUntil(1.05f);
    EXPECT_TRUE(panel->btRoot->activeSelf());  // revealed after 1 s, as without a gauge
    for (const auto& view : panel->unlockAnim) EXPECT_FALSE(view->activeSelf());
}

class UIGameEndButtonsTest : public UIGameEndTest, public ::testing::WithParamInterface<const char*> {
protected:
    int StoredLevel() { return platform::Prefs::GetInt(GameConfig::kCurrentTaskIndexKey, 0); }
};

TEST_P(UIGameEndButtonsTest, NextAndUpdateEndTheLevelOnlyOnceRevealedAndAdDoesNothing) {
    // As a `std::string` the comparison with "AD" below is by content; two `const char*` would
    // compare addresses.
    const std::string button = GetParam();
    // With the hall closed at the start, finding it open at the end shows that the button brought
    // it back.
    UI().GetUIByPath(GameDefine::UIHall)->Close();
    LoadLevel(0);
    UIGameEnd* panel = OpenEnd();
    // Turns false once the panel is destroyed, where the plain pointer would be left dangling.
    platform::Ref<UIGameEnd> ref(panel);
    // Before the reveal a tap where the button will be reaches nothing.
    platform::Transform* target = panel->btRoot->transform().FindDeep(button);
    ASSERT_NE(target, nullptr);
    // Read while the buttons are still hidden, so that the early and the late tap land on the same
    // point.
    const glm::vec2 point = platform::UIFinger::ScreenPointOf(target->gameObject()).value();
    RunUntil(0.6f);
    Tap(point);
    EXPECT_TRUE(ref);
    EXPECT_EQ(StoredLevel(), 0);
    RunUntil(2.6f);  // revealed, and the shake is over
    Tap(point);
    engine.Step();
    const bool ends = button != "AD";
    EXPECT_EQ(static_cast<bool>(ref), !ends);
    // "Next" and "Update" close the panel, move the stored level from 0 to 1 and reopen the hall.
    // "AD" leaves the panel open, the level at 0 and the hall closed.
    EXPECT_EQ(StoredLevel(), ends ? 1 : 0);
    EXPECT_EQ(UI().GetUIByPath(GameDefine::UIHall) != nullptr, ends);
}

INSTANTIATE_TEST_SUITE_P(Buttons, UIGameEndButtonsTest, ::testing::Values("Next", "Update", "AD"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
