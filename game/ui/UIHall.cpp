// The hall: currencies, start button, menu, music.
#include "game/ui/UIHall.h"

#include "framework/common/AudioMgr.h"
#include "framework/ui/GameTweenBase.h"
#include "framework/ui/UIPanelData.h"
#include "game/character/CameraControl.h"
#include "game/config/AccountData.h"
#include "game/config/GameData.h"
#include "game/config/UserData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/ui/UIPanelTools.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace {

// Runs the home screen on a widget binder built in Start, whose clicks come back through OnClick
// and are told apart by button name. Account events rewrite the three amounts, and Update drives
// the repeating shake of the start button. The binder has to exist before a widget is read:
// OnAccountUpdates and ViewAnimUpdate do nothing without it. OnDestroy takes back the event
// listener and drops the binder.
constexpr const char* kPanel = "UIHall";
constexpr const char* kStart = "Start";
constexpr const char* kOpenMenu = "OpenMenu";
constexpr const char* kDebugEntry = "Version";
constexpr const char* kDebugClose = "CloseWG";

}  // namespace

// Constructor and destructor are defined here, where UIPanelData is a complete type; the header
// only declares it, and unique_ptr needs the full type to delete it.
UIHall::UIHall() = default;
UIHall::~UIHall() = default;

::AccountData* UIHall::AccountData() const { return UserData::Instance()->AccountData.get(); }
::GameConfig* UIHall::GameConfig() const { return GameIo::GameConfig(); }
::GameData* UIHall::GameData() const { return GameIo::GameData(); }

void UIHall::Start() {
    GameData()->LoadGameLevle();
    EventManager::PostEvent(EventKey::CreateHall, nullptr, true);
    CameraControl::Instance()->DoCameraConfig(ESceneType::UIHall);
    UIPanelData = std::make_unique<TavoBasic::UI::UIPanelData>(transform());
    UIPanelData->OnClick = [this](platform::GameObject* button, const std::string& name) {
        OnClick(button, name);
    };
    // The two debug buttons are not in the list, so a template without them gives no warning.
    UIPanelTools::Require(*UIPanelData, kPanel, {kStart, kOpenMenu},
                          {"Game_Gold", "Game_Coupon", "Game_Star"});
    // Fills in the amounts by hand, since the listener registered next only hears of later
    // changes. The binder must already be set, or this call returns without writing.
    OnAccountUpdates(nullptr);
    EventManager::RegisterEvent(EventKey::AccountUpdates, EventListener::Of(this, &UIHall::OnAccountUpdates));
    // Starting hidden matches the first menu click, which then finds the menu closed and plays the
    // opening tween.
    if (UIPanelTools::Require(menuRoot.Get(), kPanel, "menuRoot")) menuRoot->SetActive(false);
    using TavoBasic::Common::AudioMgr;
    GameIo::AudioMgr()->Play(kHallMusic, true, AudioMgr::PlayType::OnlyOne, AudioMgr::AudioType::back);
}

void UIHall::Update() { ViewAnimUpdate(); }

void UIHall::OnDestroy() {
    // Names the same object and method as the registration in Start, so that this listener is the
    // one removed.
    EventManager::UnregisterEvent(EventKey::AccountUpdates,
                                  EventListener::Of(this, &UIHall::OnAccountUpdates));
    // The click handler stored in the binder holds a bare `this`, so it goes together with the
    // panel.
    UIPanelData.reset();
}

void UIHall::OnAccountUpdates(EventMessageArgs*) {
    if (!UIPanelData) return;
    const ::AccountData* account = AccountData();
    if (!account) return;
    const std::pair<const char*, int32_t> shown[] = {
        {"Game_Gold", account->Gold}, {"Game_Coupon", account->Coupon}, {"Game_Star", account->Star}};
    // All three amounts get the same prefix: a Gold of 1200 reads "$1200". A label the template
    // lacks is skipped and the others are still written.
    for (const auto& [name, value] : shown)
        if (platform::Text* text = UIPanelTools::Find(UIPanelData->Texts, name))
            text->SetText("$" + std::to_string(value));
}

void UIHall::OnClick(platform::GameObject* button, const std::string& name) {
    if (name == kStart) {
        GameStateMgr::Instance()->StartGame();
        Close();
    } else if (name == kOpenMenu) {
        platform::GameObject* menu = menuRoot.Get();
        if (!menu) return;
        // Read before the switch, because it also picks the tween below: a closed menu gives index
        // 0, an open one index 1. With too few tweens the menu still opens and closes, only
        // without the animation.
        const bool wasShown = menu->activeSelf();
        menu->SetActive(!wasShown);
        if (!button) return;
        // The button's first tween opens the menu, its second closes it.
        std::vector<TavoBasic::UI::GameTweenBase*> tweens =
            TavoBasic::UI::TweenExtensions::GetTweens(&button->transform());
        const size_t index = wasShown ? 1 : 0;
        if (index < tweens.size()) tweens[index]->Play();
    } else if (name == kDebugEntry) {
        OnDebugEntryTap();
    } else if (name == kDebugClose) {
        ToggleDebugPanel();
    }
}

void UIHall::ViewAnimUpdate() {
    const float now = platform::Time::time();
    if (now < startButtonAnimTime || !UIPanelData) return;
    // The next time is set before the button is looked up, so a missing button is tried again only
    // after the full interval. A shake at 12.0 s puts the next at 17.0 s; the initial 0 lets the
    // first one come without a wait.
    startButtonAnimTime = now + kStartShakeInterval;
    platform::Button* start = UIPanelTools::Find(UIPanelData->Buttons, kStart);
    if (!start) return;
    platform::Transform& t = start->transform();
    // The shake works from the current scale, so the button is put back to full size first and no
    // leftover scale carries over.
    t.SetLocalScale(glm::vec3(1.0f));
    UIPanelTools::Shake(t);
}

void UIHall::OnDebugEntryTap() {
    const float now = platform::Time::time();
    // The window runs from the first tap, not from the previous one. Taps at 10.0, 10.4, 10.8,
    // 11.2 and 11.6 s toggle the panel, while a tap at 12.1 s is 2.1 s after the first and starts
    // a new count as tap one.
    if (m_DebugTapCount == 0 || now - m_DebugTapStart > kDebugTapWindow) {
        m_DebugTapCount = 0;
        m_DebugTapStart = now;
    }
    if (++m_DebugTapCount < kDebugTaps) return;
    // Starting again from zero makes the next toggle need five new taps; a sixth quick tap does
    // not flip the panel back.
    m_DebugTapCount = 0;
    ToggleDebugPanel();
}

void UIHall::ToggleDebugPanel() {
    if (platform::GameObject* panel = debugPanel.Get()) panel->SetActive(!panel->activeSelf());
}
