// Box, sphere and capsule colliders: bounds, raycasts, nearest points and support points.
#include "platform/physics/PrimitiveColliders.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {

// Gives boxes, spheres and capsules their world bounds, ray hits, nearest points and support
// points. A box works in object space through its matrix and so follows uneven scale, while a
// sphere or capsule is first reduced to a world centre or segment with a single radius and stays
// round. Raycasts count on a unit direction, which makes the ray parameter a world distance.
// SafeNormalize returns its fallback for vectors no longer than 1e-10, where dividing by the
// length would be useless.
glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
    const float len2 = glm::dot(v, v);
    return len2 > 1e-20f ? v / std::sqrt(len2) : fallback;
}

float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

RaycastHit MakeHit(const Collider& collider, const Ray& ray, float t, const glm::vec3& normal) {
    RaycastHit hit;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = normal;
    hit.collider = Ref<Collider>(const_cast<Collider*>(&collider));
    return hit;
}

// The nearest t >= 0 at which a ray (unit direction) enters a sphere, or a negative value.
float RaySphere(const glm::vec3& origin, const glm::vec3& dir, const glm::vec3& center, float radius) {
    // With a unit dir the quadratic's leading factor is 1 and its roots are -b ± sqrt(b * b - c).
    // For a sphere of radius 1 centred 5 ahead, b = -5, c = 24 and h = 1, so t = 5 - 1 = 4.
    const glm::vec3 oc = origin - center;
    const float b = glm::dot(oc, dir);
    const float c = glm::dot(oc, oc) - radius * radius;
    const float h = b * b - c;
    if (h < 0.0f) return -1.0f;
    // Only the nearer root is returned. It is negative for an origin inside the sphere or past it,
    // which callers take as no hit.
    return -b - std::sqrt(h);
}

glm::vec3 ClosestOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A capsule no longer than its two caps has both ends at one point, and the division below
    // would fail.
    if (len2 <= 1e-20f) return a;
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

}  // namespace

// ---- box ----

Aabb BoxCollider::worldBounds() const {
    // The absolute value makes a negative size mean the same box as a positive one.
    const Aabb local = Aabb::FromCenterExtents(center, glm::abs(size) * 0.5f);
    return local.Transformed(transform().localToWorldMatrix());
}

std::optional<RaycastHit> BoxCollider::Raycast(const Ray& ray, float maxDistance) const {
    const glm::mat4 toWorld = transform().localToWorldMatrix();
    const glm::mat4 toLocal = glm::inverse(toWorld);
    const glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    const glm::vec3 half = glm::abs(size) * 0.5f;
    const glm::vec3 lo = center - half, hi = center + half;
    // Local t equals world distance: the direction was mapped linearly, not renormalised.
    float tEnter = -std::numeric_limits<float>::infinity(), tExit = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // The ray runs parallel to these two faces. It stays between them for its whole length or
        // misses the box, and dividing by d[i] is avoided.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return std::nullopt;
            continue;
        }
        // Distances to the low and high face: with faces at 4 and 6 and a ray from 0 along +1, t0
        // = 4 and t1 = 6, and the ray enters through the low face, whose normal is -1.
        float t0 = (lo[i] - o[i]) / d[i], t1 = (hi[i] - o[i]) / d[i];
        float s = -1.0f;
        // A ray toward lower coordinates meets the high face first, so the distances swap and the
        // normal points up the axis.
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        // The ray is inside only once it has entered all three slabs, so the latest entry marks
        // the face that is hit.
        if (t0 > tEnter) {
            tEnter = t0;
            axis = i;
            sign = s;
        }
        tExit = std::min(tExit, t1);
    }
    // Entering after leaving means the ray passes by. A negative entry means it starts inside the
    // box or beyond it, and axis stays -1 when the direction is almost zero on all axes.
    if (axis < 0 || tEnter > tExit || tEnter < 0.0f || tEnter > maxDistance) return std::nullopt;
    glm::vec3 localNormal(0.0f);
    localNormal[axis] = sign;
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(toWorld)));
    return MakeHit(*this, ray, tEnter, SafeNormalize(normalMatrix * localNormal, -ray.direction));
}

glm::vec3 BoxCollider::ClosestPoint(const glm::vec3& worldPoint) const {
    const glm::vec3 local = transform().InverseTransformPoint(worldPoint);
    const glm::vec3 half = glm::abs(size) * 0.5f;
    return transform().TransformPoint(glm::clamp(local, center - half, center + half));
}

glm::vec3 BoxCollider::Support(const glm::vec3& worldDirection) const {
    const glm::mat4 toWorld = transform().localToWorldMatrix();
    // dot(M * corner, dir) equals dot(corner, transpose(M) * dir), so the farthest corner can be
    // chosen axis by axis in object space. The translation adds the same amount for every corner
    // and is left out.
    const glm::vec3 localDir = glm::transpose(glm::mat3(toWorld)) * worldDirection;
    const glm::vec3 half = glm::abs(size) * 0.5f;
    const glm::vec3 corner = center + glm::vec3(localDir.x >= 0 ? half.x : -half.x, localDir.y >= 0 ? half.y : -half.y,
                                                localDir.z >= 0 ? half.z : -half.z);
    return glm::vec3(toWorld * glm::vec4(corner, 1.0f));
}

// ---- sphere ----

glm::vec3 SphereCollider::WorldCenter() const { return transform().TransformPoint(center); }

float SphereCollider::WorldRadius() const {
    const glm::vec3 s = transform().lossyScale();
    // The largest axis scale counts for all directions: radius 0.5 under scale (1, 3, 2) becomes
    // 1.5.
    return std::abs(radius) * std::max(MaxAbs(s.x, s.y), std::abs(s.z));
}

Aabb SphereCollider::worldBounds() const { return Aabb::FromCenterExtents(WorldCenter(), glm::vec3(WorldRadius())); }

std::optional<RaycastHit> SphereCollider::Raycast(const Ray& ray, float maxDistance) const {
    const glm::vec3 c = WorldCenter();
    const float r = WorldRadius();
    // Strictly inside only; an origin right on the surface still goes on to the root test.
    if (glm::dot(ray.origin - c, ray.origin - c) < r * r) return std::nullopt;
    const float t = RaySphere(ray.origin, ray.direction, c, r);
    if (t < 0.0f || t > maxDistance) return std::nullopt;
    const glm::vec3 p = ray.GetPoint(t);
    return MakeHit(*this, ray, t, SafeNormalize(p - c, -ray.direction));
}

glm::vec3 SphereCollider::ClosestPoint(const glm::vec3& worldPoint) const {
    const glm::vec3 c = WorldCenter();
    const float r = WorldRadius();
    const glm::vec3 v = worldPoint - c;
    if (glm::dot(v, v) <= r * r) return worldPoint;
    return c + SafeNormalize(v, glm::vec3(0, 1, 0)) * r;
}

glm::vec3 SphereCollider::Support(const glm::vec3& worldDirection) const {
    return WorldCenter() + SafeNormalize(worldDirection, glm::vec3(1, 0, 0)) * WorldRadius();
}

// ---- capsule ----

void CapsuleCollider::WorldSegment(glm::vec3& a, glm::vec3& b, float& worldRadius) const {
    // Clamped because it indexes the scale and axis vectors below: 0 is x, 1 is y and 2 is z.
    const int axis = std::clamp(direction, 0, 2);
    const glm::vec3 s = transform().lossyScale();
    const float axisScale = std::abs(s[axis]);
    // The two axes across the capsule, found by wrapping round: axis 1 gives 2 and 0.
    const float sideScale = MaxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    worldRadius = std::abs(radius) * sideScale;
    // height includes the caps, so a radius is taken off each half: height 2 and radius 0.5 at
    // scale 1 leave 1 - 0.5 = 0.5 on either side of the centre. When the height is less than twice
    // the radius this is 0, and the shape is a sphere.
    const float halfSegment = std::max(0.0f, std::abs(height) * axisScale * 0.5f - worldRadius);
    glm::vec3 localAxis(0.0f);
    localAxis[axis] = 1.0f;
    const glm::vec3 worldAxis = SafeNormalize(transform().rotation() * localAxis, glm::vec3(0, 1, 0));
    const glm::vec3 c = transform().TransformPoint(center);
    a = c - worldAxis * halfSegment;
    b = c + worldAxis * halfSegment;
}

Aabb CapsuleCollider::worldBounds() const {
    glm::vec3 a, b;
    float r;
    WorldSegment(a, b, r);
    Aabb out{glm::min(a, b) - glm::vec3(r), glm::max(a, b) + glm::vec3(r)};
    return out;
}

std::optional<RaycastHit> CapsuleCollider::Raycast(const Ray& ray, float maxDistance) const {
    glm::vec3 a, b;
    float r;
    WorldSegment(a, b, r);
    const glm::vec3 inner = ClosestOnSegment(a, b, ray.origin);
    if (glm::dot(ray.origin - inner, ray.origin - inner) < r * r) return std::nullopt;

    float best = std::numeric_limits<float>::infinity();
    const glm::vec3 ba = b - a, oa = ray.origin - a;
    const float baba = glm::dot(ba, ba);
    const float bard = glm::dot(ba, ray.direction);
    const float qa = baba - bard * bard;
    // qa is baba times the squared sine of the angle between ray and axis. Near 0 the ray runs
    // along the axis, or the segment has no length, and only the end spheres matter.
    if (qa > 1e-12f * std::max(baba, 1e-12f)) {
        // The side of the infinite cylinder, kept only between the end caps.
        const float baoa = glm::dot(ba, oa);
        // The cylinder's quadratic multiplied through by baba, which saves divisions. qb is half
        // the usual linear factor, hence the short root formula below.
        const float qb = baba * glm::dot(ray.direction, oa) - baoa * bard;
        const float qc = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
        const float h = qb * qb - qa * qc;
        if (h >= 0.0f) {
            const float t = (-qb - std::sqrt(h)) / qa;
            // The hit's position along the axis times the length of ba, so 0 and baba mark the two
            // ends.
            const float y = baoa + t * bard;
            if (t >= 0.0f && y > 0.0f && y < baba) best = t;
        }
    }
    // Whole spheres can be tested, because the half of each that lies within the cylinder is never
    // reached before the capsule's own surface.
    for (const glm::vec3& end : {a, b}) {
        const float t = RaySphere(ray.origin, ray.direction, end, r);
        if (t >= 0.0f && t < best) best = t;
    }
    if (!(best <= maxDistance)) return std::nullopt;
    const glm::vec3 p = ray.GetPoint(best);
    // The direction from the nearest segment point to the hit is the normal on the side and on the
    // caps alike.
    return MakeHit(*this, ray, best, SafeNormalize(p - ClosestOnSegment(a, b, p), -ray.direction));
}

glm::vec3 CapsuleCollider::ClosestPoint(const glm::vec3& worldPoint) const {
    glm::vec3 a, b;
    float r;
    WorldSegment(a, b, r);
    const glm::vec3 q = ClosestOnSegment(a, b, worldPoint);
    const glm::vec3 v = worldPoint - q;
    if (glm::dot(v, v) <= r * r) return worldPoint;
    return q + SafeNormalize(v, glm::vec3(0, 1, 0)) * r;
}

glm::vec3 CapsuleCollider::Support(const glm::vec3& worldDirection) const {
    glm::vec3 a, b;
    float r;
    WorldSegment(a, b, r);
    // The farthest point is the farther end of the segment pushed out by the radius; on a tie both
    // ends are equally far and a is taken.
    const glm::vec3 end = glm::dot(a, worldDirection) >= glm::dot(b, worldDirection) ? a : b;
    return end + SafeNormalize(worldDirection, glm::vec3(1, 0, 0)) * r;
}

}  // namespace platform
