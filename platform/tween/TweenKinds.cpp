// Rotation and waypoint tweens, and the waypoints of punches and shakes.
#include "platform/tween/TweenKinds.h"

#include <algorithm>

#include "platform/core/Random.h"

namespace platform::detail {

namespace {

// A quaternion raised to a real power: the same axis, the angle scaled.
glm::quat QuatPow(const glm::quat& q, float power) {
    const float angle = glm::angle(q);
    // Near zero the axis has no reliable direction, so a turn this small counts as none at all.
    if (std::abs(angle) < 1e-6f) return glm::quat(1, 0, 0, 0);
    return glm::angleAxis(angle * power, glm::axis(q));
}

// The number of waypoints, the last one at rest. A vibrato of 10 over 0.5 seconds gives 5; over
// 0.1 seconds it would give 1, raised to 2. The minimum keeps n - 1, the divisor of both fades
// below, from being zero and leaves room for at least one swing.
int Swings(float duration, int vibrato) {
    return std::max(2, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
}

// A unit vector at most `degrees` away from `around`.
glm::vec3 Wobble(const glm::vec3& around, float degrees) {
    glm::vec3 any(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
    // The cross product is perpendicular to `around`, so turning about it moves the vector by the
    // full angle. A nearly parallel random vector gives almost no axis and could not be
    // normalized, hence the two fallbacks.
    glm::vec3 axis = glm::cross(around, any);
    if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(around, glm::vec3(0.3f, 1.0f, 0.1f));
    if (glm::dot(axis, axis) < 1e-8f) axis = glm::vec3(1, 0, 0);
    const float angle = glm::radians(Random::Range(-degrees, degrees));
    return glm::normalize(glm::angleAxis(angle, glm::normalize(axis)) * around);
}

}  // namespace

void RotationTween::Startup() {
    m_Start = Get();
    switch (m_Mode) {
        case RotateMode::Fast:
            // A relative quaternion is multiplied on the right and so turns about the object's own
            // axes, while relative Euler angles are summed per axis before they are converted.
            if (m_ByQuat)
                m_End = relative ? m_Start * m_EndQ : m_EndQ;
            else
                m_End = EulerToQuat(relative ? QuatToEuler(m_Start) + m_Euler : m_Euler);
            // Apply relies on this sign too: the dot product is the w of m_End * inverse(m_Start),
            // so the flip keeps that difference at 180 degrees or less and QuatPow repeats the
            // same turn that slerp makes.
            if (glm::dot(m_Start, m_End) < 0.0f) m_End = -m_End;  // the shortest way
            break;
        // The angles stay as Euler numbers because a quaternion cannot hold whole turns: from 0 to
        // 720 on one axis spins twice.
        case RotateMode::FastBeyond360:
            m_StartEuler = QuatToEuler(m_Start);
            m_EndEuler = relative ? m_StartEuler + m_Euler : m_Euler;
            break;
        case RotateMode::WorldAxisAdd:
        case RotateMode::LocalAxisAdd:
            break;
    }
}

void RotationTween::Apply(float e, int loopIndex) {
    // Progress counted in whole changes: e = 0.25 with loopIndex 2 gives 2.25 times the change.
    const float k = e + static_cast<float>(loopIndex);
    switch (m_Mode) {
        case RotateMode::Fast: {
            glm::quat q = glm::slerp(m_Start, m_End, e);
            // Slerp covers one loop, and the finished loops are put in front as whole turns. At
            // loopIndex 1 and e = 0 this gives m_End, just where the loop before stopped.
            if (loopIndex > 0) q = QuatPow(m_End * glm::inverse(m_Start), static_cast<float>(loopIndex)) * q;
            Set(q);
            break;
        }
        case RotateMode::FastBeyond360:
            Set(EulerToQuat(m_StartEuler + (m_EndEuler - m_StartEuler) * k));
            break;
        case RotateMode::LocalAxisAdd:
            // Multiplying on the right turns about the object's own axes; the WorldAxisAdd case
            // multiplies on the left to turn about the outer ones.
            Set(m_Start * EulerToQuat(m_Euler * (m_FromAdd ? 1.0f - k : k)));
            break;
        case RotateMode::WorldAxisAdd:
            Set(EulerToQuat(m_Euler * (m_FromAdd ? 1.0f - k : k)) * m_Start);
            break;
    }
}

bool RotationTween::MakeFrom(bool rel) {
    const glm::quat current = Get();
    switch (m_Mode) {
        case RotateMode::Fast: {
            glm::quat from;
            if (m_ByQuat)
                from = rel ? current * m_EndQ : m_EndQ;
            else
                from = EulerToQuat(rel ? QuatToEuler(current) + m_Euler : m_Euler);
            // `from` is worked out first because m_EndQ is overwritten here. Setting m_ByQuat
            // makes Startup take its end from m_EndQ even for a tween built from Euler angles.
            m_ByQuat = true;
            m_EndQ = current;
            Set(from);
            return true;
        }
        case RotateMode::FastBeyond360: {
            const glm::vec3 now = QuatToEuler(current);
            const glm::vec3 from = rel ? now + m_Euler : m_Euler;
            m_Euler = now;
            Set(EulerToQuat(from));
            return true;
        }
        case RotateMode::WorldAxisAdd:
        case RotateMode::LocalAxisAdd:
            // Starts turned by the angles and turns back to where it was.
            m_FromAdd = true;
            Set(m_Mode == RotateMode::LocalAxisAdd ? current * EulerToQuat(m_Euler)
                                                    : EulerToQuat(m_Euler) * current);
            return true;
    }
    return false;
}

glm::quat RotationTween::Get() const { return m_Local ? m_T->localRotation() : m_T->rotation(); }

void RotationTween::Set(const glm::quat& q) {
    if (m_Local)
        m_T->SetLocalRotation(q);
    else
        m_T->SetRotation(q);
}

void PathTween::Apply(float e, int /*loopIndex*/) {
    // An ease that overshoots is held at the ends, since there is no segment beyond the first or
    // last waypoint.
    const float t = std::clamp(e, 0.0f, 1.0f);
    const size_t n = m_Offsets.size();
    if (n == 0) return m_Set(m_Start);
    // Each segment gets an equal share of the time. With 5 offsets and t = 0.5, f is 2.5: halfway
    // from offset 1 to offset 2. At t = 1, f is 5 and the min keeps the index at 4, with a
    // fraction of 1.
    const float f = t * static_cast<float>(n);
    const size_t i = std::min(n - 1, static_cast<size_t>(f));
    const glm::vec3 from = i == 0 ? glm::vec3(0.0f) : m_Offsets[i - 1];
    m_Set(m_Start + glm::mix(from, m_Offsets[i], f - static_cast<float>(i)));
}

bool PathTween::MakeFrom(bool /*relative*/) {
    // The same swings in reverse order: still from rest to rest.
    if (m_Offsets.size() > 1) {
        // The closing zero is skipped and added again at the end, so A, B, C, 0 becomes C, B, A,
        // 0.
        std::vector<glm::vec3> reversed(m_Offsets.rbegin() + 1, m_Offsets.rend());
        reversed.push_back(glm::vec3(0.0f));
        m_Offsets = std::move(reversed);
    }
    return true;
}

std::vector<glm::vec3> ShakeOffsets(float duration, const glm::vec3& strength, int vibrato, float randomness,
                                    bool fadeOut) {
    const int n = Swings(duration, vibrato);
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    std::vector<glm::vec3> out;
    out.reserve(n);
    glm::vec3 dir = glm::normalize(glm::vec3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f),
                                             Random::Range(-1.0f, 1.0f)) +
                                   glm::vec3(1e-3f));
    for (int i = 0; i < n - 1; ++i) {
        // With n = 5 the factors are 1, 0.75, 0.5 and 0.25, and the closing zero finishes the
        // line.
        const float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
        out.push_back(dir * strength * fade);
        // Starting from the reverse makes the shake swing across the rest position; a randomness
        // of 0 keeps it on one straight line.
        dir = Wobble(-dir, randomness);
    }
    out.push_back(glm::vec3(0.0f));
    return out;
}

std::vector<glm::vec3> PunchOffsets(float duration, const glm::vec3& punch, int vibrato, float elasticity) {
    const int n = Swings(duration, vibrato);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    std::vector<glm::vec3> out;
    out.reserve(n);
    for (int i = 0; i < n - 1; ++i) {
        const float decay = 1.0f - static_cast<float>(i) / static_cast<float>(n - 1);
        // Odd swings go to the far side and are the only ones elasticity scales. With n = 5 and
        // elasticity 0.5 the factors are 1, -0.375, 0.5, -0.125, then 0.
        out.push_back((i & 1) ? -punch * decay * elasticity : punch * decay);
    }
    out.push_back(glm::vec3(0.0f));
    return out;
}


}  // namespace platform::detail
