// Shape overlap for the physics step: a boolean support-point (GJK) test on the Minkowski
// difference, and mesh-against-convex through the mesh's triangle hierarchy.
#include "platform/physics/Overlap.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PrimitiveColliders.h"

namespace platform {

namespace {

// Decides whether two collider shapes touch and gives an approximate contact point. Two convex
// shapes go straight to Gjk, which knows a shape only by its farthest point in a direction; a mesh
// is first cut down to candidate triangles, each tested as a convex shape of three points. Gjk
// adds points to a simplex, while DoSimplex trims it and picks the next direction, often with
// TripleCross(x, y, x), the part of y at right angles to x. Gjk only answers yes or no, so the
// contact is taken from the world boxes.
glm::vec3 TripleCross(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    return glm::cross(glm::cross(a, b), c);
}

// Compares a squared length, so the limit is a length of 1e-12.
bool Tiny(const glm::vec3& v) { return glm::dot(v, v) < 1e-24f; }

// Reduces the simplex (newest point first) toward the origin; true when it encloses the origin.
bool DoSimplex(glm::vec3* s, int& n, glm::vec3& d) {
    const glm::vec3 a = s[0];
    const glm::vec3 ao = -a;
    if (n == 2) {
        const glm::vec3 ab = s[1] - a;
        if (glm::dot(ab, ao) > 0.0f) {
            d = TripleCross(ab, ao, ab);
            if (Tiny(d)) return true;  // the origin lies on the segment
        } else {
            n = 1;
            d = ao;
        }
        return false;
    }
    if (n == 3) {
        const glm::vec3 b = s[1], c = s[2];
        const glm::vec3 ab = b - a, ac = c - a;
        const glm::vec3 abc = glm::cross(ab, ac);
        // cross(abc, ac) lies in the triangle's plane and points out over edge ac, so a positive
        // value puts the origin beyond that edge.
        if (glm::dot(glm::cross(abc, ac), ao) > 0.0f) {
            if (glm::dot(ac, ao) > 0.0f) {
                s[1] = c;
                n = 2;
                d = TripleCross(ac, ao, ac);
                if (Tiny(d)) return true;
                return false;
            }
            // Leaves a and b, which already hold the first two slots, for the segment case to
            // decide.
            n = 2;
            return DoSimplex(s, n, d);
        }
        if (glm::dot(glm::cross(ab, abc), ao) > 0.0f) {
            n = 2;
            return DoSimplex(s, n, d);
        }
        const float side = glm::dot(abc, ao);
        // side is the origin's distance from the plane times the length of abc, so the limit grows
        // with the triangle and bottoms out at 1e-24 for a sliver.
        if (std::abs(side) < 1e-12f * std::max(1e-12f, glm::length(abc))) return true;  // origin on the face
        if (side > 0.0f) {
            d = abc;
        } else {
            // Swapping b and c turns the winding so that the triangle's normal faces the origin.
            // The tetrahedron case needs this: its face normals point outward only if the fourth
            // point was added on that side.
            s[1] = c;
            s[2] = b;
            d = -abc;
        }
        return false;
    }
    // Tetrahedron a, b, c, dd: the origin is inside unless it lies beyond one of the faces at a.
    const glm::vec3 b = s[1], c = s[2], dd = s[3];
    const glm::vec3 ab = b - a, ac = c - a, ad = dd - a;
    const glm::vec3 abc = glm::cross(ab, ac), acd = glm::cross(ac, ad), adb = glm::cross(ad, ab);
    if (glm::dot(abc, ao) > 0.0f) {
        n = 3;
        return DoSimplex(s, n, d);
    }
    if (glm::dot(acd, ao) > 0.0f) {
        s[1] = c;
        s[2] = dd;
        n = 3;
        return DoSimplex(s, n, d);
    }
    if (glm::dot(adb, ao) > 0.0f) {
        s[1] = dd;
        s[2] = b;
        n = 3;
        return DoSimplex(s, n, d);
    }
    // The face opposite a needs no test, because the search left it in the direction of the
    // origin.
    return true;
}

template <class SupportA, class SupportB>
bool Gjk(const SupportA& supportA, const SupportB& supportB, glm::vec3 d) {
    // The farthest point of the difference A - B along dir. The shapes share a point exactly when
    // that difference contains the origin.
    auto support = [&](const glm::vec3& dir) { return supportA(dir) - supportB(-dir); };
    if (Tiny(d)) d = glm::vec3(1, 0, 0);
    glm::vec3 s[4];
    int n = 1;
    s[0] = support(d);
    d = -s[0];
    for (int iteration = 0; iteration < 64; ++iteration) {
        if (Tiny(d)) return true;
        const glm::vec3 p = support(d);
        // Even the farthest point along d falls short of the origin, so the shapes are apart. Unit
        // spheres at x = 3 and x = 0 start with s[0] at 5; the search back along -x finds 2 - 1 =
        // 1, the product is negative, and the test ends.
        if (glm::dot(p, d) < 0.0f) return false;
        // n is at most 3 here, because DoSimplex cuts a full tetrahedron back before it returns
        // false, so the shift stays inside s[4].
        for (int i = n; i > 0; --i) s[i] = s[i - 1];
        s[0] = p;
        ++n;
        if (DoSimplex(s, n, d)) return true;
    }
    return true;  // no separation found: the shapes touch within rounding
}

glm::vec3 OverlapCenter(const Aabb& a, const Aabb& b) {
    // The middle of the boxes' common part: 0 to 2 and 1 to 5 along x give (1 + 2) / 2 = 1.5.
    return (glm::max(a.min, b.min) + glm::min(a.max, b.max)) * 0.5f;
}

bool MeshAgainstConvex(const MeshCollider& mesh, const ConvexCollider& convex, glm::vec3& contact) {
    const TriangleBvh& bvh = mesh.Bvh();
    if (bvh.nodeCount() == 0) return false;
    const glm::mat4 toWorld = mesh.transform().localToWorldMatrix();
    const Aabb convexBox = convex.worldBounds();
    const Aabb localBox = convexBox.Transformed(glm::inverse(toWorld));
    auto convexSupport = [&](const glm::vec3& dir) { return convex.Support(dir); };
    bool found = false;
    bvh.Query(localBox, [&](int index) {
        // The callback returns nothing and can't end the query, so later candidates are passed
        // over and the contact stays that of the first touching triangle.
        if (found) return;
        glm::vec3 a, b, c;
        bvh.Corners(index, a, b, c);
        const glm::vec3 wa = glm::vec3(toWorld * glm::vec4(a, 1.0f));
        const glm::vec3 wb = glm::vec3(toWorld * glm::vec4(b, 1.0f));
        const glm::vec3 wc = glm::vec3(toWorld * glm::vec4(c, 1.0f));
        auto triangleSupport = [&](const glm::vec3& dir) {
            const float da = glm::dot(wa, dir), db = glm::dot(wb, dir), dc = glm::dot(wc, dir);
            return da >= db ? (da >= dc ? wa : wc) : (db >= dc ? wb : wc);
        };
        const glm::vec3 centroid = (wa + wb + wc) / 3.0f;
        if (Gjk(triangleSupport, convexSupport, centroid - convexBox.center())) {
            Aabb tb;
            tb.Encapsulate(wa);
            tb.Encapsulate(wb);
            tb.Encapsulate(wc);
            contact = OverlapCenter(tb, convexBox);
            found = true;
        }
    });
    return found;
}

}  // namespace

bool CollidersOverlap(const Collider& a, const Collider& b, glm::vec3& contact) {
    const auto* convexA = dynamic_cast<const ConvexCollider*>(&a);
    const auto* convexB = dynamic_cast<const ConvexCollider*>(&b);
    if (convexA && convexB) {
        const Aabb boxA = a.worldBounds(), boxB = b.worldBounds();
        auto supportA = [&](const glm::vec3& dir) { return convexA->Support(dir); };
        auto supportB = [&](const glm::vec3& dir) { return convexB->Support(dir); };
        if (!Gjk(supportA, supportB, boxA.center() - boxB.center())) return false;
        contact = OverlapCenter(boxA, boxB);
        return true;
    }
    const auto* meshA = dynamic_cast<const MeshCollider*>(&a);
    const auto* meshB = dynamic_cast<const MeshCollider*>(&b);
    if (meshA && convexB) return MeshAgainstConvex(*meshA, *convexB, contact);
    if (meshB && convexA) return MeshAgainstConvex(*meshB, *convexA, contact);
    // Two meshes, or a collider of neither kind, count as apart, and contact is left unset.
    return false;
}

}  // namespace platform
