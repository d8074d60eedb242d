// Level end: reward, unlock gauge, buttons.
#include "game/ui/UIGameEnd.h"

#include "framework/ui/UIPanelData.h"
#include "game/config/AccountData.h"
#include "game/config/Gamelevel.h"
#include "game/config/UserData.h"
#include "game/core/GameDelayEvents.h"
#include "game/core/GameIo.h"
#include "game/core/GameManager.h"
#include "game/core/GameStateMgr.h"
#include "game/core/Util.h"
#include "game/ui/UIPanelTools.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

// Start runs the whole level-end sequence: it builds the panel's lookups, credits and prints a
// random reward, and starts the unlock gauge if the level has a usable one. The lookups come first
// because the reward texts are found through them. UnlockAnim's result decides how long the
// buttons wait before they appear. The delayed reveal and the gauge callbacks hold weak handles,
// so they skip a panel or view that has since been destroyed.
constexpr const char* kPanel = "UIGameEnd";
// The gauge ends at 0.5 + 1.0 = 1.5 seconds, which equals kRevealWithGauge; keep the three in
// step, or the buttons appear while it is still counting.
constexpr float kGaugeDelay = 0.5f;
constexpr float kGaugeTime = 1.0f;

std::string Percent(int value) { return std::to_string(value) + "%"; }

}  // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// UIPanelData type, which the header only declares.
UIGameEnd::UIGameEnd() = default;
UIGameEnd::~UIGameEnd() = default;

::AccountData* UIGameEnd::AccountData() const { return UserData::Instance()->AccountData.get(); }

void UIGameEnd::Start() {
    UIPanelData = std::make_unique<TavoBasic::UI::UIPanelData>(transform());
    UIPanelData->OnClick = [this](platform::GameObject* button, const std::string& name) {
        OnClick(button, name);
    };
    UIPanelTools::Require(*UIPanelData, kPanel, {"Next", "Update", "AD"});
    if (UIPanelTools::Require(winView.Get(), kPanel, "winView")) winView->SetActive(true);
    GetAward();
    const bool gaugePlays = UnlockAnim();
    platform::Ref<UIGameEnd> self(this);
    GameDelayEvents::CreateTime(
        this, gaugePlays ? kRevealWithGauge : kRevealWithoutGauge, EDelayType::Time, [self] {
            UIGameEnd* panel = self.Get();
            if (!panel || !UIPanelTools::Require(panel->btRoot.Get(), kPanel, "btRoot")) return;
            panel->btRoot->SetActive(true);
            UIPanelTools::Shake(panel->btRoot->transform());
        });
}

// The click handler inside holds a raw pointer to this panel, so it is dropped together with the
// panel.
void UIGameEnd::OnDestroy() { UIPanelData.reset(); }

void UIGameEnd::GetAward() {
    goldAward = platform::Random::Range(0, kGoldDrawEnd);
    couponAward = platform::Random::Range(0, kCouponDrawEnd);
    if (::AccountData* account = AccountData()) {
        account->UpdateGold(goldAward);
        account->UpdateCoupon(couponAward);
    }
    // The account has been credited by now, so missing texts cost the player nothing. Another call
    // would draw and pay again.
    if (!UIPanelData) return;
    if (platform::Text* text = UIPanelTools::Find(UIPanelData->Texts, "GoldAward"))
        text->SetText("+" + std::to_string(goldAward));
    if (platform::Text* text = UIPanelTools::Find(UIPanelData->Texts, "CouponAward"))
        text->SetText("+" + std::to_string(couponAward));
}

bool UIGameEnd::UnlockAnim() {
    const ::GameManager* manager = GameIo::GameManager();
    const std::shared_ptr<::Gamelevel> level = manager ? manager->Gamelevel : nullptr;
    if (!level || !level->doneEvent) return false;
    const int32_t kind = level->unlockKind;
    // With three views, kinds 0 to 2 pick one; a negative or larger kind gives null and ends in
    // the dialog below.
    platform::GameObject* view = kind >= 0 && kind < static_cast<int32_t>(unlockAnim.size())
                                     ? unlockAnim[static_cast<size_t>(kind)].Get()
                                     : nullptr;
    if (!view || view->transform().childCount() == 0) {
        Util::EditorDisplayDialog(
            std::string(kPanel) + ": no unlock view for unlockKind " + std::to_string(kind), "UI", nullptr,
            nullptr);
        return false;
    }
    platform::Ref<platform::Image> fill(
        view->transform().GetChild(0)->gameObject().GetComponent<platform::Image>());
    platform::Ref<platform::Text> label(view->GetComponentInChildren<platform::Text>(true));
    // The tween's getter, setter and update callback share this counter, which outlives the
    // function because the lambdas own it. It counts whole percents: 37 gives a fill of 0.37 and
    // the label "37%".
    auto counter = std::make_shared<int>(0);
    auto show = [fill, label](int value) {
        if (fill) fill->SetFillAmount(static_cast<float>(value) / 100.0f);
        if (label) label->SetText(Percent(value));
    };
    // Zeroes the gauge before OnStart shows the view, so no earlier or authored value is visible.
    show(0);
    platform::Ref<platform::GameObject> viewRef(view);
    gauge = platform::Tweens::To([counter] { return *counter; }, [counter](int v) { *counter = v; },
                                 level->unlockPro, kGaugeTime)
                .SetDelay(kGaugeDelay)
                .SetLink(*view)
                .OnStart([viewRef] {
                    if (viewRef) viewRef->SetActive(true);
                })
                .OnUpdate([counter, show] { show(*counter); })
                .OnComplete([label] {
                    if (label) UIPanelTools::Shake(label->transform());
                });
    return true;
}

void UIGameEnd::OnClick(platform::GameObject*, const std::string& name) {
    if (name == "Next" || name == "Update") GameStateMgr::Instance()->ExitGame();
}
