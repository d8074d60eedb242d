// A body that makes its object's colliders take part in trigger and collision pairs.
#pragma once

#include "platform/core/Component.h"

namespace platform {

// There is no dynamics: every body moves only when its transform is moved. What a body decides is
// which pairs are reported (see Collider): a pair with any body reports triggers; two solid shapes
// report collisions only when one of them has a body that is not kinematic.
class Rigidbody : public Component {
public:
    bool isKinematic = false;
};

}  // namespace platform
