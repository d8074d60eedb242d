// Debug panel.
#include "game/ui/UIWG.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "framework/ui/UIPanelData.h"
#include "game/config/GameConfig.h"
#include "game/core/GameIo.h"
#include "game/ui/UIPanelTools.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"

namespace {

// Drives a test panel: text fields set the level index and the repeat interval, a dropdown picks
// the haptic kind, and buttons play it or fold groups in and out. Start fills the dropdown and
// hooks up the widgets it finds, then Update calls HapticTest each frame. The button and the
// held-pointer repeat both end in PlaySelected, which reads the dropdown at that moment.
constexpr const char* kPanel = "UIWG";

// Cuts spaces and tabs only. The result points into the caller's text, so it must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The whole text as a number of kind T, or false. from_chars takes no leading '+'.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12abc" fails because parsing stops early, and
    // "3000000000" fails for int32_t because it overflows. `out` is written only on success, which
    // lets callers keep their old value.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

void Toggle(platform::GameObject* object) {
    if (object) object->SetActive(!object->activeSelf());
}

}  // namespace

// Defined here because deleting the UIPanelData held by unique_ptr needs the complete type, which
// the header only declares.
UIWG::UIWG() = default;
UIWG::~UIWG() = default;

void UIWG::Start() {
    Panel = std::make_unique<TavoBasic::UI::UIPanelData>(transform());
    Panel->OnClick = [this](platform::GameObject* button, const std::string& name) { OnClick(button, name); };
    UIPanelTools::Require(*Panel, kPanel, {"shake", "Haptic", "Game"});
    UIPanelTools::Require(levelIndex.Get(), kPanel, "levelIndex");
    UIPanelTools::Require(input.Get(), kPanel, "input");
    // The widget listeners capture this reference instead of a bare `this` and test it on each
    // event, so an event that finds it empty is dropped.
    platform::Ref<UIWG> self(this);
    if (UIPanelTools::Require(Dropdown.Get(), kPanel, "Dropdown")) {
        std::vector<std::string> names;
        // Options are added in value order from 0, so an option's index is its HapticTypes value.
        // PlaySelected casts the index straight back; sorting or filtering this list would make it
        // play another kind.
        for (int kind = 0; kind < platform::kHapticKindCount; ++kind)
            names.emplace_back(platform::HapticKindName(static_cast<platform::HapticTypes>(kind)));
        // Options already in the template would shift every index, so they go first.
        Dropdown->ClearOptions();
        Dropdown->AddOptions(names);
        Dropdown->SetValueWithoutNotify(0);
        Dropdown->onValueChanged.AddListener([self](int index) {
            if (self) self->OnDropdown(index);
        });
    }
    if (input)
        input->onEndEdit.AddListener([self](const std::string& text) {
            if (self) self->OnInputEndEdit(text);
        });
    if (levelIndex)
        levelIndex->onEndEdit.AddListener([self](const std::string& text) {
            if (self) self->OnlevelIndexEndEdit(text);
        });
}

void UIWG::OnDestroy() { Panel.reset(); }

void UIWG::OnlevelIndexEndEdit(const std::string& text) {
    int32_t value = 0;
    // Only whole numbers pass: "-1" is stored as -1, while "3.5" stops at the point and leaves the
    // old index.
    if (!ParseNumber(text, value)) return;
    if (::GameConfig* config = GameIo::GameConfig()) config->levelIndex = value;
}

void UIWG::OnInputEndEdit(const std::string& text) {
    float value = 0.0f;
    // An endless or undefined interval would stop the repeat for good.
    if (!ParseNumber(text, value) || !std::isfinite(value)) return;
    // Takes effect with the next haptic; a wait already running in `time` keeps its length.
    cd = value;
}

// Nothing is stored here, since PlaySelected asks the dropdown itself.
void UIWG::OnDropdown(int index) { platform::Log::Error(std::to_string(index)); }

void UIWG::OnClick(platform::GameObject*, const std::string& name) {
    if (name == "shake")
        PlaySelected();
    else if (name == "Haptic")
        Toggle(Haptic.Get());
    else if (name == "Game")
        Toggle(Game.Get());
}

void UIWG::HapticTest() {
    const platform::GameObject* haptic = Haptic.Get();
    // The repeat runs only while the Haptic group is really visible, parents included, and the
    // pointer is held.
    if (!haptic || !haptic->activeInHierarchy() || !platform::Input::GetPointer()) return;
    const float now = platform::Time::time();
    // With an interval of 0.5, a haptic at 10.0 s sets `time` to 10.5 and the next comes on the
    // first frame after that. An interval of 0 plays on each frame in which game time has moved
    // on. Letting go does not reset the wait, so a quick new press still sits it out.
    if (!(time < now)) return;
    time = now + cd;
    PlaySelected();
}

void UIWG::PlaySelected() {
    // Without a dropdown the first kind, value 0, is played.
    const int kind = Dropdown ? Dropdown->value() : 0;
    platform::Haptics::Play(static_cast<platform::HapticTypes>(kind));
}
