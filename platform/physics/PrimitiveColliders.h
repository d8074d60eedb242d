// The primitive shapes: box, sphere and capsule, each centred at `center` in its object's space.
#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// Convex shapes also give their support point: the point farthest in a world direction (used by
// the overlap test of the physics step).
class ConvexCollider : public Collider {
public:
    virtual glm::vec3 Support(const glm::vec3& worldDirection) const = 0;
};

class BoxCollider : public ConvexCollider {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    Aabb worldBounds() const override;
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
    glm::vec3 ClosestPoint(const glm::vec3& worldPoint) const override;
    glm::vec3 Support(const glm::vec3& worldDirection) const override;
};

// The radius scales with the largest of the object's three scale factors.
class SphereCollider : public ConvexCollider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

    Aabb worldBounds() const override;
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
    glm::vec3 ClosestPoint(const glm::vec3& worldPoint) const override;
    glm::vec3 Support(const glm::vec3& worldDirection) const override;

    glm::vec3 WorldCenter() const;
    float WorldRadius() const;
};

// A segment of length (height - 2 radius) along the local axis `direction` (0 x, 1 y, 2 z) swept by
// a sphere; `height` is the whole length, caps included. The height scales with the axis, the radius
// with the larger of the two other scale factors.
class CapsuleCollider : public ConvexCollider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    Aabb worldBounds() const override;
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
    glm::vec3 ClosestPoint(const glm::vec3& worldPoint) const override;
    glm::vec3 Support(const glm::vec3& worldDirection) const override;

    // The world segment swept by the world radius.
    void WorldSegment(glm::vec3& a, glm::vec3& b, float& worldRadius) const;
};

}  // namespace platform
