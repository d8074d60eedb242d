// The value kinds behind the Tweens factory functions: plain values through a getter and a setter,
// rotations, and waypoint paths (punches, shakes). Internal to platform_tween.
#pragma once

#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace platform::detail {

// start + change x amount; integers round to the nearest whole number on every step.
template <class T>
T Offset(const T& start, const T& change, float amount) {
    return start + change * amount;
}
template <>
inline int Offset<int>(const int& start, const int& change, float amount) {
    return static_cast<int>(std::lround(static_cast<double>(start) + static_cast<double>(change) * amount));
}

// A value of type T (float, int, glm vectors) from its start to an end, read and written through
// the given functions; Incremental loops add the change once per finished loop.
template <class T>
class ValueTween final : public TweenCore {
public:
    ValueTween(std::function<T()> get, std::function<void(T)> set, T end)
        : m_Get(std::move(get)), m_Set(std::move(set)), m_End(end) {}

    void Startup() override {
        m_Start = m_Get();
        if (relative) m_End = m_Start + m_End;
        m_Change = m_End - m_Start;
    }
    void Apply(float eased, int loopIndex) override {
        T v = Offset(m_Start, m_Change, eased + static_cast<float>(loopIndex));
        if (m_Snap) v = Snap(v);
        m_Set(v);
    }
    bool MakeFrom(bool rel) override {
        const T current = m_Get();
        const T from = rel ? current + m_End : m_End;
        m_End = current;
        m_Set(from);
        return true;
    }
    void SetSnapping(bool snap) { m_Snap = snap; }

private:
    static T Snap(const T& v) {
        if constexpr (std::is_same_v<T, int>)
            return v;
        else if constexpr (std::is_same_v<T, float>)
            return std::round(v);
        else
            return glm::round(v);
    }

    std::function<T()> m_Get;
    std::function<void(T)> m_Set;
    T m_Start{}, m_End{}, m_Change{};
    bool m_Snap = false;
};

// Rotations: to Euler angles or a quaternion the shortest way, through the Euler difference, or by
// angles added about the world or the object's own axes (RotateMode).
class RotationTween final : public TweenCore {
public:
    RotationTween(Transform& t, bool local, RotateMode mode, const glm::vec3& euler)
        : m_T(&t), m_Local(local), m_Mode(mode), m_Euler(euler) {}
    RotationTween(Transform& t, bool local, const glm::quat& end)
        : m_T(&t), m_Local(local), m_Mode(RotateMode::Fast), m_ByQuat(true), m_EndQ(glm::normalize(end)) {}

    void Startup() override;
    void Apply(float eased, int loopIndex) override;
    bool MakeFrom(bool relative) override;

private:
    glm::quat Get() const;
    void Set(const glm::quat& q);

    Transform* m_T;
    bool m_Local;
    RotateMode m_Mode;
    glm::vec3 m_Euler{0.0f};
    bool m_ByQuat = false;
    bool m_FromAdd = false;
    glm::quat m_EndQ{1, 0, 0, 0};
    glm::quat m_Start{1, 0, 0, 0}, m_End{1, 0, 0, 0};
    glm::vec3 m_StartEuler{0.0f}, m_EndEuler{0.0f};
};

// Offsets from the start value through waypoints, straight between them, ending at offset zero
// (punches and shakes).
class PathTween final : public TweenCore {
public:
    PathTween(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, std::vector<glm::vec3> offsets)
        : m_Get(std::move(get)), m_Set(std::move(set)), m_Offsets(std::move(offsets)) {}

    void Startup() override { m_Start = m_Get(); }
    void Apply(float eased, int loopIndex) override;
    bool MakeFrom(bool relative) override;

private:
    std::function<glm::vec3()> m_Get;
    std::function<void(glm::vec3)> m_Set;
    std::vector<glm::vec3> m_Offsets;
    glm::vec3 m_Start{0.0f};
};

// Changes nothing; a timer for DelayedCall.
class EmptyTween final : public TweenCore {
public:
    void Startup() override {}
    void Apply(float, int) override {}
    bool MakeFrom(bool) override { return false; }
};

// Waypoints of a shake: `vibrato` random offsets per second of up to `strength` per axis, each
// turned at most `randomness` degrees from the reverse of the last; fading to nothing with fadeOut.
std::vector<glm::vec3> ShakeOffsets(float duration, const glm::vec3& strength, int vibrato, float randomness,
                                    bool fadeOut);
// Waypoints of a punch: toward `punch`, then past the rest by `elasticity` of that, shrinking.
std::vector<glm::vec3> PunchOffsets(float duration, const glm::vec3& punch, int vibrato, float elasticity);

}  // namespace platform::detail
