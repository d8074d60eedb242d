// Injection panel.
#include "game/ui/UIGameInjection.h"

#include <cmath>
#include <cstdio>

#include "framework/ui/UIPanelData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameStateMgr.h"
#include "game/tools/InjectionCanvas.h"
#include "game/tools/Injector.h"
#include "game/ui/UIPanelTools.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

// Mirrors the injection mode into the panel's widgets. The event handlers ignore their arguments
// and read the mode through Data(), so whoever raises an event must have updated the mode first.
// Start publishes the panel, builds the lookups, subscribes and then resets the dose; OnDestroy
// unsubscribes before it drops the lookups.
constexpr const char* kPanel = "UIGame_Injection";
// Being weak, this turns null by itself once the panel is destroyed, so OnDestroy does not clear
// it.
platform::Ref<UIGameInjection> s_Main;

}  // namespace

UIGameInjection::UIGameInjection() = default;
UIGameInjection::~UIGameInjection() = default;

UIGameInjection* UIGameInjection::Main() { return s_Main.Get(); }

::InjectionCanvas* UIGameInjection::InjectionCanvas() const {
    return ::InjectionCanvas::curInjectionCanvas();
}
::Injector* UIGameInjection::Injector() const { return ::Injector::GameInjector(); }

InjectionModeData* UIGameInjection::Data() {
    // In another step the cast gives null, nothing is cached, and the next call tries again. Once
    // found, the mode is kept alive by this panel and is not looked up again.
    if (!data) data = std::dynamic_pointer_cast<InjectionModeData>(GameStateMgr::Instance()->GameModeData);
    return data.get();
}

InjectionModeData::EGameState UIGameInjection::GameState() {
    InjectionModeData* mode = Data();
    return mode ? mode->GameState : InjectionModeData::EGameState::None;
}

std::string UIGameInjection::DoseText(float dose) {
    // The longest finite float needs 39 digits, a sign, ".00" and the terminator, 44 characters in
    // all, so nothing is cut off.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(dose));
    std::string text(buffer);
    // A dose that rounds to zero from below reads 0.00, not -0.00.
    if (text == "-0.00") text = "0.00";
    return text + "CC";
}

void UIGameInjection::Start() {
    s_Main = platform::Ref<UIGameInjection>(this);
    for (const auto& hint : {Hand_Long, Hand_Scanner, Hand_Needle})
        if (hint) hint->SetActive(false);
    UIPanelData = std::make_unique<TavoBasic::UI::UIPanelData>(transform());
    UIPanelData->OnClick = [this](platform::GameObject* button, const std::string& name) {
        OnClick(button, name);
    };
    UIPanelTools::Require(*UIPanelData, kPanel, {}, {"DoseText"}, {"TakeSlider"});
    UIPanelTools::Require(RectTransform.Get(), kPanel, "RectTransform");
    UIPanelTools::Require(rayImage.Get(), kPanel, "rayImage");
    UIPanelTools::Require(takeView.Get(), kPanel, "takeView");
    // Subscribing comes after the lookups are built, since the handlers write to the widgets
    // through them.
    Listen(true);
    ResetDoseValue();
}

void UIGameInjection::OnDestroy() {
    Listen(false);
    UIPanelData.reset();
}

void UIGameInjection::Listen(bool on) {
    // One table serves both registering and unregistering, so a handler added here is also removed
    // in OnDestroy.
    const std::pair<const char*, void (UIGameInjection::*)(EventMessageArgs*)> handlers[] = {
        {EventKey::GameOver, &UIGameInjection::OnGameOver},
        {EventKey::StartTake, &UIGameInjection::OnStartTake},
        {EventKey::UpdateTake, &UIGameInjection::OnUpdateTake},
        {EventKey::EndTake, &UIGameInjection::OnEndTake},
        {EventKey::InjectionStateUpdate, &UIGameInjection::OnInjectionStateUpdate},
        {EventKey::ProjectorDone, &UIGameInjection::OnProjectorDone},
    };
    for (const auto& [key, handler] : handlers) {
        if (on)
            EventManager::RegisterEvent(key, EventListener::Of(this, handler));
        else
            EventManager::UnregisterEvent(key, EventListener::Of(this, handler));
    }
}

void UIGameInjection::ResetDoseValue() {
    InjectionModeData* mode = Data();
    if (!mode) return;
    mode->ResetDose();
    // Read after ResetDose, so the gauge shows the reset value and not the previous one.
    SetDoseValue(mode->dosePer);
    // The target marker moves only here; a later change of expectValue shows at the next reset.
    SetHeight(hong.Get(), mode->expectValue);
}

// The slider and level marker follow the argument, but the text prints the mode's own dose, so the
// two must already agree when this is called.
void UIGameInjection::SetDoseValue(float value) {
    if (UIPanelData)
        if (platform::Slider* slider = UIPanelTools::Find(UIPanelData->Sliders, "TakeSlider"))
            slider->SetValue(value);
    SetHeight(lv.Get(), value);
    InjectionModeData* mode = Data();
    if (UIPanelData && mode)
        if (platform::Text* text = UIPanelTools::Find(UIPanelData->Texts, "DoseText"))
            text->SetText(DoseText(mode->dose));
}

void UIGameInjection::SetHeight(platform::GameObject* marker, float value) {
    if (!marker) return;
    glm::vec3 p = marker->transform().localPosition();
    // Only the height changes. A value of 0.5 lands at 0.5 * 434 - 219 = -2; values outside [0, 1]
    // are not clamped and leave the gauge's range.
    p.y = GaugeHeight(value);
    marker->transform().SetLocalPosition(p);
}

void UIGameInjection::UpdateRayPos(glm::vec2 screenPoint) {
    if (RectTransform && rayImage) UIPanelTools::PlaceMarker(*RectTransform, *rayImage, screenPoint);
}

void UIGameInjection::RayActive(bool active) {
    // Acts only when the visible state differs, so repeated calls with the same value do not set
    // it again.
    if (rayImage && rayImage->activeInHierarchy() != active) rayImage->SetActive(active);
}

void UIGameInjection::OnGameOver(EventMessageArgs*) {
    if (takeView) takeView->SetActive(false);
}

void UIGameInjection::OnUpdateTake(EventMessageArgs*) {
    if (InjectionModeData* mode = Data()) SetDoseValue(mode->dosePer);
}

void UIGameInjection::OnInjectionStateUpdate(EventMessageArgs*) {
    // Only the Take state opens the gauge, and no other state closes it; OnGameOver does that.
    if (takeView && GameState() == InjectionModeData::EGameState::Take) takeView->SetActive(true);
}
