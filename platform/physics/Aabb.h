// An axis-aligned box given by its corners, with the tests the colliders and the triangle hierarchy need.
#pragma once

#include <algorithm>
#include <limits>

#include <glm/glm.hpp>

namespace platform {

struct Aabb {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};

    static Aabb FromCenterExtents(const glm::vec3& center, const glm::vec3& extents) {
        return {center - extents, center + extents};
    }
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }

    void Encapsulate(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Encapsulate(const Aabb& b) {
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
    bool Intersects(const Aabb& b) const {
        return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y && min.z <= b.max.z &&
               max.z >= b.min.z;
    }
    bool Contains(const glm::vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    // Slab test against a ray given by origin and 1/direction: whether [tMin, tMax] meets the box,
    // with the entry distance in `tEnter`.
    bool IntersectRay(const glm::vec3& origin, const glm::vec3& invDir, float tMin, float tMax, float& tEnter) const {
        const glm::vec3 t0 = (min - origin) * invDir;
        const glm::vec3 t1 = (max - origin) * invDir;
        const glm::vec3 tSmall = glm::min(t0, t1);
        const glm::vec3 tBig = glm::max(t0, t1);
        const float enter = std::max(std::max(tSmall.x, tSmall.y), std::max(tSmall.z, tMin));
        const float exit = std::min(std::min(tBig.x, tBig.y), std::min(tBig.z, tMax));
        tEnter = enter;
        return enter <= exit;
    }
    // The box around this box moved by an affine matrix.
    Aabb Transformed(const glm::mat4& m) const;
};

}  // namespace platform
