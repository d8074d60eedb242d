// The injection step's panel: the dose gauge, the marker under the syringe, the hints.
#pragma once

#include <glm/vec2.hpp>

#include "framework/ui/UIGameBase.h"
#include "game/core/InjectionModeData.h"

class UIGameInjection : public TavoBasic::UI::UIGameBase {
public:
    static constexpr float min = -219.0f;
    static constexpr float max = 215.0f;

    // The live panel (set when it starts), or null.
    static UIGameInjection* Main();

    void ResetDoseValue();
    void SetDoseValue(float value);
    void UpdateRayPos(glm::vec2 screenPoint);
    void RayActive(bool active);
    void HitState(InjectionModeData::EGameState state, bool on) { (void)state; (void)on; }
};
