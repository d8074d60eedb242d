// Whether two collider shapes overlap: support-point intersection for convex shapes, triangle by
// triangle for a mesh against a convex shape.
#pragma once

#include <glm/glm.hpp>

namespace platform {

class Collider;

// Fills `contact` with a point in the overlap (approximate) when the shapes touch. Two mesh
// colliders never overlap.
bool CollidersOverlap(const Collider& a, const Collider& b, glm::vec3& contact);

}  // namespace platform
