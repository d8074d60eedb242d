// Collider registration with the physics world, attached bodies, and the small shared types.
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

namespace {
// Counting starts at 1, so 0 is not handed out, and the id of a destroyed collider is not reused.
uint64_t g_NextColliderId = 1;
}

Collider::Collider() : m_Id(g_NextColliderId++) {}

Collider::~Collider() = default;

// Searched again on each call, so the answer follows changes in the hierarchy.
Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

void Collider::OnEnable() {
    if (m_World) return;
    // The world is remembered so that OnDisable unregisters from the same one, whatever Current()
    // returns by then.
    m_World = &PhysicsWorld::Current();
    m_World->Register(*this);
}

void Collider::OnDisable() {
    if (!m_World) return;
    m_World->Unregister(*this);
    m_World = nullptr;
}

// Does nothing if the collider was already disabled, since m_World is null by then.
void Collider::OnDestroy() { OnDisable(); }

Transform* RaycastHit::transform() const {
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}

GameObject* Collision::gameObject() const {
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}

Aabb Aabb::Transformed(const glm::mat4& m) const {
    // The huge inverted bounds of an empty box would not survive the arithmetic below as a
    // meaningful box.
    if (IsEmpty()) return *this;
    // Arvo's method: each output axis takes the extreme of each input axis independently.
    Aabb out{glm::vec3(m[3]), glm::vec3(m[3])};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) {
            // A negative factor swaps the ends: scaling 1..3 by -2 gives -2 and -6, and min and
            // max put them back in order.
            const float a = m[col][row] * min[col];
            const float b = m[col][row] * max[col];
            out.min[row] += std::min(a, b);
            out.max[row] += std::max(a, b);
        }
    return out;
}

}  // namespace platform
