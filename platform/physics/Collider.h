// The base of every collider: a shape on a scene object that rays hit and that touches other shapes.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ray.h"
#include "platform/physics/Aabb.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Rigidbody;
class PhysicsWorld;

// A collider takes part in raycasts and in the physics step while it is enabled and its object is
// active. A trigger is not solid: it reports OnTriggerEnter/Stay/Exit instead of collisions.
// Pairs are considered only when at least one side has a Rigidbody (on its object or a parent) and
// the two sides do not share one: two static shapes never report to each other.
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;

    // The Rigidbody on this object or its nearest ancestor, or nullptr.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape.
    virtual Aabb worldBounds() const = 0;
    // The nearest hit of `ray` with this shape within maxDistance (a ray starting inside a primitive
    // shape does not hit it). Ignores layers, triggers and the enabled flag.
    virtual std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const = 0;
    // The point of this shape nearest to `worldPoint` (the point itself when inside).
    virtual glm::vec3 ClosestPoint(const glm::vec3& worldPoint) const = 0;

    // Engine use: a number fixed for the collider's life, ordering pairs deterministically.
    uint64_t ColliderId() const { return m_Id; }
    // Whether the collider is registered with the physics world (enabled, on an active object).
    bool IsRegistered() const { return m_World != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider();

private:
    uint64_t m_Id;
    PhysicsWorld* m_World = nullptr;  // the world it is registered with, while it is
};

}  // namespace platform
