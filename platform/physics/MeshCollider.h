// A collider made of a mesh's triangles; the mesh can be replaced at run time (for example by a
// freshly baked pose), and the triangle hierarchy is rebuilt when the mesh or its contents change.
#pragma once

#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/TriangleBvh.h"

namespace platform {

class Mesh;

// Rays hit both faces of the triangles. Hits carry the triangle index, its barycentric weights and
// the interpolated first texture coordinate. A mesh collider touches primitive shapes in the
// physics step (triangle by triangle) but never another mesh collider.
class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<Mesh> mesh) : m_Mesh(std::move(mesh)) {}

    // The mesh shared with its renderer or baker; null leaves the collider without a shape.
    const std::shared_ptr<Mesh>& sharedMesh() const { return m_Mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

    Aabb worldBounds() const override;
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
    glm::vec3 ClosestPoint(const glm::vec3& worldPoint) const override;
    // The surface point nearest to `worldPoint` as a hit: point, triangle, barycentric weights,
    // texture coordinate, and the face normal turned toward `worldPoint` (distance: from it).
    // Empty without a mesh. Lets a world point be mapped onto the mesh's texture.
    std::optional<RaycastHit> NearestSurfaceHit(const glm::vec3& worldPoint) const;

    // The hierarchy for the current mesh contents, in mesh space, brought up to date on first use
    // after a change. A new mesh with the same triangle list as before (a re-baked pose) only moves
    // the old tree's boxes; every kRefitsPerBuild-th such change, or any other change, builds anew.
    const TriangleBvh& Bvh() const;
    static constexpr int kRefitsPerBuild = 32;
    int BuildCount() const { return m_BuildCount; }
    int RefitCount() const { return m_RefitCount; }

private:
    std::shared_ptr<Mesh> m_Mesh;
    mutable TriangleBvh m_Bvh;
    mutable const Mesh* m_BuiltFor = nullptr;
    mutable uint64_t m_BuiltVersion = 0;
    mutable std::vector<int> m_BuiltTriangles;
    mutable int m_BuildCount = 0;
    mutable int m_RefitCount = 0;
    mutable int m_RefitsSinceBuild = 0;
};

}  // namespace platform
