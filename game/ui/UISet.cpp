// Settings toggles.
#include "game/ui/UISet.h"

#include "framework/common/AudioMgr.h"
#include "framework/ui/UIPanelData.h"
#include "game/config/PhoneData.h"
#include "game/core/GameIo.h"
#include "game/ui/UIPanelTools.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace {

// Toggles settings directly in the live device record and then redraws everything from it. Awake
// builds the binder and refreshes once, so stored settings reach the buttons and the audio as soon
// as the panel exists. Clicks change only the record in memory; OnDestroy is what saves it.
constexpr const char* kPanel = "UISet";

// The button's first child, the image shown while its setting is off.
void ShowOffImage(platform::Button* button, bool off) {
    // The off image is found by position, not by name, so it has to stay the button's first child.
    if (!button || button->transform().childCount() == 0) return;
    button->transform().GetChild(0)->gameObject().SetActive(off);
}

}  // namespace

UISet::UISet() = default;
UISet::~UISet() = default;

// PhoneData() has to be available before Awake, which already reads the record through here.
PhoneLocalData& UISet::LocalData() const { return GameIo::PhoneData()->LocalData(); }

void UISet::Awake() {
    panleData = std::make_unique<TavoBasic::UI::UIPanelData>(transform());
    panleData->OnClick = [this](platform::GameObject* button, const std::string& name) {
        OnClick(button, name);
    };
    UIPanelTools::Require(*panleData, kPanel, {"shake", "music", "ads"});
    RefreshView();
}

void UISet::OnDestroy() {
    LocalData().Save();
    panleData.reset();
}

// A name other than "shake" or "music" changes no setting and only repeats the refresh.
void UISet::OnClick(platform::GameObject*, const std::string& name) {
    PhoneLocalData& data = LocalData();
    if (name == "shake")
        data.Shake = !data.Shake;
    else if (name == "music")
        data.Music = !data.Music;
    RefreshView();
}

void UISet::RefreshView() {
    const PhoneLocalData& data = LocalData();
    if (panleData) {
        ShowOffImage(UIPanelTools::Find(panleData->Buttons, "shake"), !data.Shake);
        ShowOffImage(UIPanelTools::Find(panleData->Buttons, "music"), !data.Music);
    }
    using TavoBasic::Common::AudioMgr;
    // The music flag alone sets both channels: on gives 1 for background and effects, off gives 0
    // for both. This runs even without a binder.
    const float volume = data.Music ? 1.0f : 0.0f;
    AudioMgr* audio = GameIo::AudioMgr();
    audio->SetVoice(AudioMgr::AudioType::back, volume);
    audio->SetVoice(AudioMgr::AudioType::effect, volume);
}
