// What a collision notification carries: the other collider of the touching pair.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace platform {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// Passed to OnCollisionEnter/Stay/Exit of the components of one object of a pair; every field
// describes the other object. There is no dynamics, so no impulse or relative velocity.
struct Collision {
    Ref<Collider> collider;    // the other collider
    Ref<Rigidbody> rigidbody;  // its attached body, absent when it has none
    // A point where the two shapes overlap (world), valid for enter and stay.
    glm::vec3 contactPoint{0.0f};

    GameObject* gameObject() const;
    Transform* transform() const;
};

}  // namespace platform
