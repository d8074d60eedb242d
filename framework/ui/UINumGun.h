// A rolling counter: animates a number display from one value to another over a duration.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace TavoBasic::UI {

class UINumBase;

class UINumGun : public platform::Component {
public:
    platform::Ref<UINumBase> num;
    float time = 0.0f;  // seconds of game time
    int32_t startValue = 0;
    int32_t endValue = 0;
    float endTime = 0.0f;
    bool open = false;

    // Sets the two values and the duration (a time of exactly -1 keeps the current one) and shows
    // `start` at once.
    void SetData(int32_t start, int32_t end, float time = -1);
    // Starts the roll.
    void GunDong();

    void Update() override;
};

}  // namespace TavoBasic::UI
