// A curve of keyframes with tangents (cubic Hermite between keys): custom easing of tweens and the
// move curves of camera shots.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/serial/Fields.h"

namespace platform {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving the key

    static constexpr auto Fields() {
        return FieldList(SALON_FIELD(Keyframe, time), SALON_FIELD(Keyframe, value),
                         SALON_FIELD(Keyframe, inTangent), SALON_FIELD(Keyframe, outTangent));
    }
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1), and a smooth S from (t0, v0) to (t1, v1) with flat ends.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // The value at `time`; before the first key the first value, after the last key the last value.
    // An empty curve gives 0.
    float Evaluate(float time) const;

    // Inserts a key in time order (a key at the same time is replaced). Returns its index.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
    int length() const { return static_cast<int>(keys.size()); }
    bool empty() const { return keys.empty(); }
    // Time of the first and last key (0 when empty).
    float startTime() const { return keys.empty() ? 0.0f : keys.front().time; }
    float endTime() const { return keys.empty() ? 0.0f : keys.back().time; }

    // Keys in time order. Content fills this directly; Evaluate sorts a copy if it is not in order.
    std::vector<Keyframe> keys;

    static constexpr auto Fields() { return FieldList(SALON_FIELD(AnimationCurve, keys)); }
};

}  // namespace platform
