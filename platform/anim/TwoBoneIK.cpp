// Two-bone IK by the law of cosines: bend the middle joint to the needed angle, then aim the chain.
#include "platform/anim/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"

namespace platform {

namespace {
// Places a limb's end by changing only rotations, so bone lengths stay as they are. The middle
// joint is bent first to set the distance from root to end, then the upper joint swings that end
// onto the goal's direction, and the end's own rotation comes last because turning its parents
// carries it along. Lengths at or below this value count as zero, since they give no direction to
// normalise.
constexpr float kEpsilon = 1e-6f;

glm::vec3 AnyPerpendicular(const glm::vec3& v) {
    // The x axis serves unless v nearly lies along it, where the cross product would shrink toward
    // zero.
    const glm::vec3 other = std::abs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(v, other));
}

float AngleBetween(const glm::vec3& a, const glm::vec3& b) {
    // Rounding can push the dot product of unit vectors just past 1, where acos returns NaN.
    return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
}
}  // namespace

glm::quat RotationBetween(const glm::vec3& from, const glm::vec3& to) {
    const float d = glm::dot(from, to);
    if (d >= 1.0f - 1e-7f) return glm::quat(1, 0, 0, 0);
    // Opposite vectors have a zero cross product, so any perpendicular axis will do for the half
    // turn.
    if (d <= -1.0f + 1e-7f) return glm::angleAxis(glm::pi<float>(), AnyPerpendicular(from));
    const glm::vec3 axis = glm::cross(from, to);
    // Adding 1 to the cosine gives the half-angle quaternion after normalising: x to y gives (1,
    // 0, 0, 1), a quarter turn about z.
    return glm::normalize(glm::quat(1.0f + d, axis.x, axis.y, axis.z));
}

void SolveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const glm::vec3& target, float positionWeight,
                    const glm::quat& targetRotation, float rotationWeight) {
    positionWeight = std::clamp(positionWeight, 0.0f, 1.0f);
    rotationWeight = std::clamp(rotationWeight, 0.0f, 1.0f);
    if (positionWeight > 0.0f) {
        const glm::vec3 a = upper.position(), b = mid.position(), c = end.position();
        const glm::vec3 goal = glm::mix(c, target, positionWeight);
        const float lab = glm::length(b - a), lcb = glm::length(c - b);
        if (lab > kEpsilon && lcb > kEpsilon && glm::length(goal - a) > kEpsilon) {
            // Keeps the distance within what a triangle allows: two bones of length 1 and a goal 3
            // away give 1.9999, just short of straight.
            const float reach = std::clamp(glm::length(goal - a), std::abs(lab - lcb) + 1e-4f, lab + lcb - 1e-4f);
            const glm::vec3 ba = glm::normalize(a - b), bc = glm::normalize(c - b);
            glm::vec3 bendAxis = glm::cross(ba, bc);
            if (glm::dot(bendAxis, bendAxis) < 1e-10f) {
                // A straight limb has no plane of its own: bend toward the goal's side.
                bendAxis = glm::cross(ba, goal - a);
                if (glm::dot(bendAxis, bendAxis) < 1e-10f) bendAxis = AnyPerpendicular(ba);
            }
            bendAxis = glm::normalize(bendAxis);
            const float current = AngleBetween(ba, bc);
            // With both bones 1 long and a reach of 1.414 the cosine is 0, so the joint opens to
            // 90 degrees. A straight limb stands at 180 and turns by -90.
            const float wanted = std::acos(std::clamp((lab * lab + lcb * lcb - reach * reach) / (2 * lab * lcb), -1.0f, 1.0f));
            mid.SetRotation(glm::angleAxis(wanted - current, bendAxis) * mid.rotation());

            // Read again, because bending the middle joint has moved the end.
            const glm::vec3 toEnd = end.position() - a;
            if (glm::length(toEnd) > kEpsilon)
                upper.SetRotation(RotationBetween(glm::normalize(toEnd), glm::normalize(goal - a)) * upper.rotation());
        }
    }
    if (rotationWeight > 0.0f) end.SetRotation(glm::slerp(end.rotation(), targetRotation, rotationWeight));
}

}  // namespace platform
