// Mesh collider: ray hits with triangle, barycentric weights and texture coordinate; nearest points.
#include "platform/physics/MeshCollider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"

namespace platform {

// Answers bounds, ray and nearest-point queries for a triangle mesh through a tree of boxes kept
// in mesh space. The queries get the tree from Bvh(), which compares the mesh and its version with
// those of the last build and refits or rebuilds on a difference, so setting a mesh costs nothing
// until the next query. Inputs are mapped into mesh space and results back to world space. The
// tree and its bookkeeping are mutable, so even a const query may change them.
void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    m_Mesh = std::move(mesh);
    m_BuiltFor = nullptr;  // even the same mesh again: re-setting is how callers ask for a rebuild
}

const TriangleBvh& MeshCollider::Bvh() const {
    const Mesh* mesh = m_Mesh.get();
    if (!mesh) {
        if (m_BuiltFor || m_Bvh.nodeCount() > 0) m_Bvh.Clear();
        m_BuiltFor = nullptr;
        m_BuiltTriangles.clear();
        return m_Bvh;
    }
    if (m_BuiltFor != mesh || m_BuiltVersion != mesh->version()) {
        // Refit only moves boxes, so it needs an existing tree and an unchanged index list. With
        // kRefitsPerBuild at 32 the counter allows 31 refits in a row (30 + 1 is still below 32),
        // and the next change builds anew. A Refit that returns false also ends in the build.
        if (m_Bvh.nodeCount() > 0 && m_RefitsSinceBuild + 1 < kRefitsPerBuild && mesh->triangles() == m_BuiltTriangles &&
            m_Bvh.Refit(mesh->vertices())) {
            ++m_RefitsSinceBuild;
            ++m_RefitCount;
        } else {
            m_Bvh.Build(mesh->vertices(), mesh->triangles());
            // A copy of the indices, so that a later change of the triangles can be told from a
            // mere move of the vertices.
            m_BuiltTriangles = mesh->triangles();
            m_RefitsSinceBuild = 0;
            ++m_BuildCount;
        }
        m_BuiltFor = mesh;
        m_BuiltVersion = mesh->version();
    }
    return m_Bvh;
}

Aabb MeshCollider::worldBounds() const {
    const TriangleBvh& bvh = Bvh();
    if (bvh.nodeCount() == 0) return Aabb{};
    return bvh.bounds().Transformed(transform().localToWorldMatrix());
}

std::optional<RaycastHit> MeshCollider::Raycast(const Ray& ray, float maxDistance) const {
    const TriangleBvh& bvh = Bvh();
    if (bvh.nodeCount() == 0) return std::nullopt;
    const glm::mat4 toWorld = transform().localToWorldMatrix();
    const glm::mat4 toLocal = glm::inverse(toWorld);
    // Mapping the unit world direction linearly keeps the ray parameter equal to world distance.
    const glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    // The w of 0 keeps the translation out. On an object scaled by 2 a unit direction becomes 0.5
    // long here, so t = 4 covers 2 mesh units, which are 4 world units.
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    TriangleBvh::Hit h;
    if (!bvh.Raycast(o, d, maxDistance, h)) return std::nullopt;

    RaycastHit hit;
    hit.distance = h.t;
    hit.point = ray.GetPoint(h.t);
    hit.collider = Ref<Collider>(const_cast<MeshCollider*>(this));
    hit.triangleIndex = h.triangle;
    // The weights follow the corner order a, b, c: u = 0.2 and v = 0.3 give (0.5, 0.2, 0.3).
    hit.barycentricCoordinate = glm::vec3(1.0f - h.u - h.v, h.u, h.v);

    glm::vec3 a, b, c;
    bvh.Corners(h.triangle, a, b, c);
    // The inverse transpose keeps the normal at right angles to the face under non-uniform scale.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(toWorld)));
    glm::vec3 n = normalMatrix * glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // A triangle without area has a zero cross product; pointing back along the ray avoids
    // dividing by zero.
    n = len > 0.0f ? n / len : -ray.direction;
    // Either face can be hit, so the normal is turned against the ray whatever the winding.
    if (glm::dot(n, ray.direction) > 0.0f) n = -n;
    hit.normal = n;

    const auto& uv = m_Mesh->uv();
    const auto& tris = m_Mesh->triangles();
    if (!uv.empty()) {
        const size_t base = static_cast<size_t>(h.triangle) * 3;
        const glm::vec3& w = hit.barycentricCoordinate;
        hit.textureCoord = uv[static_cast<size_t>(tris[base])] * w.x + uv[static_cast<size_t>(tris[base + 1])] * w.y +
                           uv[static_cast<size_t>(tris[base + 2])] * w.z;
    }
    return hit;
}

namespace {

// Barycentric weights of p (on or near the triangle's plane) for corners a, b, c.
glm::vec3 Barycentric(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // Solves p - a = v * v0 + w * v1 from dot products by Cramer's rule; the weight of a is what
    // remains to 1.
    const glm::vec3 v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
    const float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
    const float denom = d00 * d11 - d01 * d01;
    // The determinant vanishes when the corners fall on one line or point, and all weight then
    // goes to a.
    if (std::abs(denom) < 1e-30f) return glm::vec3(1, 0, 0);
    const float v = (d11 * d20 - d01 * d21) / denom;
    const float w = (d00 * d21 - d01 * d20) / denom;
    return glm::vec3(1.0f - v - w, v, w);
}

}  // namespace

std::optional<RaycastHit> MeshCollider::NearestSurfaceHit(const glm::vec3& worldPoint) const {
    const TriangleBvh& bvh = Bvh();
    glm::vec3 closest;
    int triangle = -1;
    const glm::vec3 local = transform().InverseTransformPoint(worldPoint);
    if (!bvh.ClosestPoint(local, closest, triangle)) return std::nullopt;
    glm::vec3 a, b, c;
    bvh.Corners(triangle, a, b, c);

    RaycastHit hit;
    hit.point = transform().TransformPoint(closest);
    // Measured again in world space, because a mesh-space length changes with the object's scale.
    hit.distance = glm::distance(hit.point, worldPoint);
    hit.collider = Ref<Collider>(const_cast<MeshCollider*>(this));
    hit.triangleIndex = triangle;
    hit.barycentricCoordinate = Barycentric(closest, a, b, c);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform().localToWorldMatrix())));
    glm::vec3 n = normalMatrix * glm::cross(b - a, c - a);
    const float len = glm::length(n);
    n = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
    // A point on the surface gives about 0 here, and the normal then keeps the side the winding
    // gives it.
    if (glm::dot(n, worldPoint - hit.point) < 0.0f) n = -n;
    hit.normal = n;
    const auto& uv = m_Mesh->uv();
    if (!uv.empty()) {
        const auto& tris = m_Mesh->triangles();
        const size_t base = static_cast<size_t>(triangle) * 3;
        const glm::vec3& w = hit.barycentricCoordinate;
        hit.textureCoord = uv[static_cast<size_t>(tris[base])] * w.x + uv[static_cast<size_t>(tris[base + 1])] * w.y +
                           uv[static_cast<size_t>(tris[base + 2])] * w.z;
    }
    return hit;
}

glm::vec3 MeshCollider::ClosestPoint(const glm::vec3& worldPoint) const {
    const TriangleBvh& bvh = Bvh();
    glm::vec3 closest;
    int triangle;
    // Nearest in mesh space: exact under uniform scale, close enough under a mild non-uniform one.
    if (!bvh.ClosestPoint(transform().InverseTransformPoint(worldPoint), closest, triangle)) return worldPoint;
    return transform().TransformPoint(closest);
}

}  // namespace platform
