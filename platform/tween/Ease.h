// Easing kinds: how a tween's progress in time maps to progress in value, and the default kind.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class Ease {
    Unset,  // use the default easing (DefaultEase())
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// Overshoot of the Back kinds and the amplitude/period of the Elastic kinds when a tween sets none.
inline constexpr float kDefaultOvershoot = 1.70158f;
inline constexpr float kDefaultElasticPeriod = 0.0f;  // 0: a third of the duration (0.3 of the span)

// Progress in value for progress in time `t` (0..1). Back and Elastic leave [0, 1] on the way;
// every kind maps 0 to 0 and 1 to 1. `overshoot` is the Back overshoot or the Elastic amplitude
// (values below 1 count as 1 for Elastic); `period` the Elastic period as a fraction of the span.
float EaseValue(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = kDefaultElasticPeriod);

// The kind used for Ease::Unset: OutQuad unless changed (process-wide, main thread).
Ease DefaultEase();
void SetDefaultEase(Ease ease);

// Names as written in content ("Linear", "OutBack", ...) and back.
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace platform
