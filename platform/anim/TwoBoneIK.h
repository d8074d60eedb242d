// Analytic IK for a two-bone limb (upper arm, forearm, hand; thigh, shin, foot) and small helpers.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

class Transform;

// The shortest rotation taking unit vector `from` onto unit vector `to`.
glm::quat RotationBetween(const glm::vec3& from, const glm::vec3& to);

// Bends `mid` in the limb's current plane so the limb end reaches toward mix(end, target,
// positionWeight), then swings `upper` to point it there (out of reach: as far as the limb goes),
// then turns `end` toward `targetRotation` by rotationWeight. World-space inputs.
void SolveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const glm::vec3& target, float positionWeight,
                    const glm::quat& targetRotation, float rotationWeight);

}  // namespace platform
