// Meshes: positions, normals, texture coordinates, triangles (in sub-meshes, one per material
// slot), bone indices and weights, bind poses and bounds.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/resources/Asset.h"

namespace platform {

// An axis-aligned box.
struct Bounds {
    glm::vec3 center{0, 0, 0};
    glm::vec3 extents{0, 0, 0};

    Bounds() = default;
    Bounds(glm::vec3 center_, glm::vec3 size) : center(center_), extents(size * 0.5f) {}
    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    void SetMinMax(glm::vec3 lo, glm::vec3 hi);
    void Encapsulate(glm::vec3 point);
    bool Contains(glm::vec3 point) const;
};

// The world box around the eight corners of `local` moved by `toWorld`.
Bounds TransformBounds(const Bounds& local, const glm::mat4& toWorld);

// Up to four bones per vertex; weights sum to 1 for a skinned vertex.
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
};

// Setters keep the mesh consistent the way a GPU mesh must be: triangle indices must lie inside
// the vertex list (a list with an index out of range is logged and refused), and the per-vertex
// lists (normals, uv, bone weights) are either empty or as long as the vertex list (when the
// vertex count changes they are cleared). `version()` changes with every write, so colliders and
// caches know to rebuild. Main thread only.
class Mesh : public Asset {
public:
    Mesh() = default;
    Mesh(const Mesh& source) = default;
    Mesh& operator=(const Mesh& source) = default;

    const std::vector<glm::vec3>& vertices() const { return m_Vertices; }
    void SetVertices(std::vector<glm::vec3> vertices);
    int vertexCount() const { return static_cast<int>(m_Vertices.size()); }
    const std::vector<glm::vec3>& normals() const { return m_Normals; }
    bool SetNormals(std::vector<glm::vec3> normals);
    const std::vector<glm::vec2>& uv() const { return m_Uv; }
    bool SetUV(std::vector<glm::vec2> uv);

    // All triangles of all sub-meshes, three indices each, sub-mesh after sub-mesh.
    const std::vector<int>& triangles() const { return m_Triangles; }
    // Replaces every sub-mesh with one.
    bool SetTriangles(std::vector<int> triangles);
    int subMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }
    void SetSubMeshCount(int count);
    std::vector<int> GetTriangles(int subMesh) const;
    bool SetTriangles(std::span<const int> triangles, int subMesh);
    // The first triangle (index into triangles() / 3) and count of a sub-mesh.
    struct SubMesh {
        int firstTriangle = 0;
        int triangleCount = 0;
    };
    SubMesh GetSubMesh(int subMesh) const;
    // The sub-mesh holding triangle `triangleIndex`, or -1.
    int SubMeshOfTriangle(int triangleIndex) const;

    const std::vector<BoneWeight>& boneWeights() const { return m_BoneWeights; }
    bool SetBoneWeights(std::vector<BoneWeight> weights);
    // Per bone: world-to-bone at bind time, times the mesh's own bind-time local-to-world.
    const std::vector<glm::mat4>& bindposes() const { return m_Bindposes; }
    void SetBindposes(std::vector<glm::mat4> bindposes);

    const Bounds& bounds() const { return m_Bounds; }
    void SetBounds(const Bounds& bounds) { m_Bounds = bounds; }
    void RecalculateBounds();
    void RecalculateNormals();
    // Empties every list (version changes).
    void Clear();

    uint64_t version() const { return m_Version; }

private:
    void RebuildFlatTriangles();

    std::vector<glm::vec3> m_Vertices;
    std::vector<glm::vec3> m_Normals;
    std::vector<glm::vec2> m_Uv;
    std::vector<std::vector<int>> m_SubMeshes;
    std::vector<int> m_Triangles;
    std::vector<BoneWeight> m_BoneWeights;
    std::vector<glm::mat4> m_Bindposes;
    Bounds m_Bounds;
    uint64_t m_Version = 0;
};

}  // namespace platform
