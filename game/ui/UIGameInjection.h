// The injection step's panel: the dose gauge (slider, level and target markers, the dose in CC),
// the marker under the syringe, and the hint objects, which it hides.
#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "framework/ui/UIGameBase.h"
#include "game/core/InjectionModeData.h"
#include "platform/core/Ref.h"

class EventMessageArgs;
class InjectionCanvas;
class Injector;
namespace TavoBasic::UI {
class UIPanelData;
}
namespace platform {
class GameObject;
class Image;
class RectTransform;
}  // namespace platform

class UIGameInjection : public TavoBasic::UI::UIGameBase {
public:
    // The gauge's lowest and highest marker heights; a value v in [0, 1] sits at v * 434 - 219.
    static constexpr float min = -219.0f;
    static constexpr float max = 215.0f;
    static float GaugeHeight(float value) { return value * (max - min) + min; }

    platform::Ref<platform::RectTransform> RectTransform;  // the panel area for pointer conversion
    platform::Ref<platform::GameObject> rayImage;          // marker under the syringe
    platform::Ref<platform::Image> inputArea;              // not driven
    platform::Ref<platform::GameObject> takeView;          // the dose gauge, shown in the Take state
    std::shared_ptr<InjectionModeData> data;               // the injection mode, cached
    platform::Ref<platform::GameObject> lv;                // the gauge's level marker
    platform::Ref<platform::GameObject> hong;              // the gauge's target marker
    platform::Ref<platform::GameObject> Hand_Long, Hand_Scanner, Hand_Needle;  // hints, hidden at start
    std::unique_ptr<TavoBasic::UI::UIPanelData> UIPanelData;

    // The live panel (set when it starts), or null.
    static UIGameInjection* Main();

    ::InjectionCanvas* InjectionCanvas() const;
    ::Injector* Injector() const;
    // The flow's current mode as the injection mode (cached once found); null in another step.
    InjectionModeData* Data();
    InjectionModeData::EGameState GameState();

    UIGameInjection();
    ~UIGameInjection() override;

    void Start() override;
    void OnDestroy() override;

    void ResetDoseValue();
    void SetDoseValue(float value);
    // Screen point in pixels; the marker is placed through the UI camera.
    void UpdateRayPos(glm::vec2 screenPoint);
    void RayActive(bool active);
    void HitState(InjectionModeData::EGameState state, bool on) {
        (void)state;
        (void)on;
    }
    void OnClick(platform::GameObject* button, const std::string& name) {
        (void)button;
        (void)name;
    }

    void OnGameOver(EventMessageArgs* args);
    void OnStartTake(EventMessageArgs* args) { (void)args; }
    void OnUpdateTake(EventMessageArgs* args);
    void OnEndTake(EventMessageArgs* args) { (void)args; }
    void OnInjectionStateUpdate(EventMessageArgs* args);
    void OnProjectorDone(EventMessageArgs* args) { (void)args; }

    // "0.50CC": the dose rounded to two decimals, then the unit.
    static std::string DoseText(float dose);

private:
    static void SetHeight(platform::GameObject* marker, float value);
    void Listen(bool on);
};
