// Rolling counter.
#include "framework/ui/UINumGun.h"

#include <algorithm>

#include "framework/ui/UINumBase.h"
#include "platform/core/Time.h"

namespace TavoBasic::UI {

void UINumGun::SetData(int32_t start, int32_t end, float t) {
    startValue = start;
    endValue = end;
    if (t != -1.0f) time = t;
    if (UINumBase* display = num.Get()) display->SetValue(start);
}

void UINumGun::GunDong() {
    open = true;
    endTime = platform::Time::time() + time;
}

void UINumGun::Update() {
    if (!open) return;
    float now = platform::Time::time();
    // A zero (or negative) duration lands on the end value at once instead of dividing by zero.
    float a = time > 0.0f ? 1.0f - (endTime - now) / time : 1.0f;
    if (a >= 1.0f) {
        a = 1.0f;
        open = false;
    }
    a = std::clamp(a, 0.0f, 1.0f);
    float value = static_cast<float>(startValue) + (static_cast<float>(endValue) - static_cast<float>(startValue)) * a;
    if (UINumBase* display = num.Get()) display->SetValue(static_cast<int64_t>(value));
}

}  // namespace TavoBasic::UI
