// The result of a physics raycast: where the ray met a collider, and which triangle and texel it met.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace platform {

class Collider;
class Transform;

struct RaycastHit {
    glm::vec3 point{0.0f};   // world position of the hit
    glm::vec3 normal{0.0f};  // world surface normal at the hit, unit length, facing the ray's origin
    float distance = 0.0f;   // world distance from the ray's origin to `point`
    // The collider hit. A weak handle: a hit kept across frames reads as absent once the collider goes.
    Ref<Collider> collider;
    // Mesh colliders only (zero and -1 for the primitive shapes): the hit triangle's index in the
    // mesh's triangle list (first index at 3 * triangleIndex), the barycentric weights of its three
    // corners at the hit, and the mesh's first texture coordinate interpolated with them.
    int triangleIndex = -1;
    glm::vec3 barycentricCoordinate{0.0f};
    glm::vec2 textureCoord{0.0f};

    // The transform of the collider's object, or nullptr when the collider is gone.
    Transform* transform() const;
};

}  // namespace platform
