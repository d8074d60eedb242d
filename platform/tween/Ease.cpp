// The easing functions and their names.
#include "platform/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// Turns a fraction of time into a fraction of the value, one formula per easing kind, and
// translates kinds to and from their names. EaseValue resolves Unset to the current default at
// each call, computes the simpler kinds in its switch and hands Bounce and Elastic to the helpers
// before it. Where an InOut kind is split in two, both halves meet at 0.5 for t = 0.5, so a
// constant changed in one half needs its match in the other. The default is the one piece of
// mutable state, a plain global without a lock.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi * 0.5f;

Ease g_DefaultEase = Ease::OutQuad;

// Four parabolas of the same steepness. As n equals d * d, the first reaches exactly 1 at t = 1 /
// d; each later one is centred on its own dip and raised so that it meets 1 at both ends. For t =
// 0.5 the second arc applies: the offset from its centre is about -0.045, giving 0.015625 + 0.75 =
// 0.765625.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic: a sine that decays away from the end (Out) or grows into the start (In). `amplitude`
// below 1 counts as 1 (it must reach the end value); `s` shifts the phase so the curve meets 0 and 1.
// Each kind has its own formula: mirroring Out gives In only at amplitude 1.
struct ElasticShape {
    float a, p, s;
};
// A period of 0 or less selects the default of the calling kind. The phase s is chosen so that
// sin(-s * 2 pi / p) is -1 / a, which cancels the amplitude where the decay factor is 1. At
// amplitude 1, s is a quarter of the period: 0.075 for 0.3.
ElasticShape Elastic(float amplitude, float period, float defaultPeriod) {
    const float p = period > 0.0f ? period : defaultPeriod;
    const float a = amplitude < 1.0f ? 1.0f : amplitude;
    return {a, p, p / (2.0f * kPi) * std::asin(1.0f / a)};
}

float OutElastic(float t, float amplitude, float period) {
    if (t <= 0.0f) return 0.0f;
    // The decay leaves a remainder of up to a / 1024 at t = 1, so the end is pinned. The start
    // needs no such help: a * (-1 / a) + 1 is already 0.
    if (t >= 1.0f) return 1.0f;
    const ElasticShape e = Elastic(amplitude, period, 0.3f);
    return e.a * std::pow(2.0f, -10.0f * t) * std::sin((t - e.s) * (2.0f * kPi) / e.p) + 1.0f;
}

float InElastic(float t, float amplitude, float period) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const ElasticShape e = Elastic(amplitude, period, 0.3f);
    // u runs from -1 to 0, so the power grows from 1/1024 to 1; here it is the start that would
    // miss 0 without the early return.
    const float u = t - 1.0f;
    return -(e.a * std::pow(2.0f, 10.0f * u) * std::sin((u - e.s) * (2.0f * kPi) / e.p));
}

// The period is stretched by 1.5 by default, the two halves being one curve of twice the pace.
float InOutElastic(float t, float amplitude, float period) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const ElasticShape e = Elastic(amplitude, period, 0.45f);
    // u runs from -1 to 1. At u = 0 the wave is -1 / a, so both branches give 0.5 and the halves
    // join without a jump.
    const float u = 2.0f * t - 1.0f;
    const float wave = std::sin((u - e.s) * (2.0f * kPi) / e.p);
    if (u < 0.0f) return -0.5f * e.a * std::pow(2.0f, 10.0f * u) * wave;
    return 0.5f * e.a * std::pow(2.0f, -10.0f * u) * wave + 1.0f;
}

// Indexed by the numeric value of Ease, so the order must follow the enum. The assertion below
// compares counts only and does not notice two swapped names.
constexpr std::array<std::string_view, 32> kNames = {
    "Unset",      "Linear",     "InSine",       "OutSine",   "InOutSine",  "InQuad",      "OutQuad",
    "InOutQuad",  "InCubic",    "OutCubic",     "InOutCubic", "InQuart",   "OutQuart",    "InOutQuart",
    "InQuint",    "OutQuint",   "InOutQuint",   "InExpo",    "OutExpo",    "InOutExpo",   "InCirc",
    "OutCirc",    "InOutCirc",  "InElastic",    "OutElastic", "InOutElastic", "InBack",   "OutBack",
    "InOutBack",  "InBounce",   "OutBounce",    "InOutBounce",
};
static_assert(static_cast<size_t>(Ease::InOutBounce) + 1 == kNames.size(), "one name per easing kind");

}  // namespace

float EaseValue(Ease ease, float t, float overshoot, float period) {
    // Looked up on every call, so changing the default also affects running tweens that left their
    // easing unset.
    if (ease == Ease::Unset) ease = g_DefaultEase == Ease::Unset ? Ease::OutQuad : g_DefaultEase;
    const float s = overshoot;
    switch (ease) {
        case Ease::Unset:
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2.0f);
        // Both halves give 0.5 at the middle; t = 0.75 gives -1 + 2.5 * 0.75 = 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            const float u = t - 1.0f;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            const float u = t - 1.0f;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = t - 1.0f;
            return u * u * u * u * u + 1.0f;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u * u * u + 1.0f;
        }
        // The power alone would give 1/1024 at t = 0, so the start is pinned to 0; OutExpo pins
        // its end for the same reason.
        case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f) : 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
        // The max keeps the square root from turning into NaN when t lies slightly outside 0..1.
        case Ease::InCirc: return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
        case Ease::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(std::max(0.0f, 1.0f - u * u));
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t)));
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (std::sqrt(std::max(0.0f, 1.0f - u * u)) + 1.0f);
        }
        // For the Elastic kinds the overshoot argument is the amplitude, so the default of 1.70158
        // acts as an amplitude above 1.
        case Ease::InElastic: return InElastic(t, overshoot, period);
        case Ease::OutElastic: return OutElastic(t, overshoot, period);
        case Ease::InOutElastic: return InOutElastic(t, overshoot, period);
        case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            // Passes the end and returns: with the default overshoot, t = 0.5 gives about 1.088.
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Ease::InOutBack: {
            const float s2 = s * 1.525f;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return 0.5f * (u * u * ((s2 + 1.0f) * u - s2));
            }
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((s2 + 1.0f) * u + s2) + 2.0f);
        }
        // The Out curve turned round in both time and value.
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    }
    return t;
}

Ease DefaultEase() { return g_DefaultEase; }
void SetDefaultEase(Ease ease) { g_DefaultEase = ease == Ease::Unset ? Ease::OutQuad : ease; }

// A value outside the enum, negative ones included since the cast makes them huge, reads as
// "Unset".
std::string_view EaseName(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    return i < kNames.size() ? kNames[i] : std::string_view("Unset");
}

// Exact, case-sensitive match. "Unset" is a valid name and yields Ease::Unset; nullopt means that
// the name is unknown.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace platform
