// Mesh lists kept consistent, bounds and normals.
#include "platform/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include <glm/geometric.hpp>

#include "platform/log/Log.h"

namespace platform {

namespace {

// Versions are unique across all meshes, so a cache keyed by version never mistakes one mesh's
// content for another's (a copy or a reused address).
uint64_t NextVersion() {
    // Counting starts at 1, so 0 is never handed out, and the atomic increment keeps numbers
    // distinct even between threads.
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

}  // namespace

// Corners (0, 0, 0) and (2, 4, 6) give centre (1, 2, 3) and extents (1, 2, 3). The corners are not
// sorted, so lo must not exceed hi on any axis, or that extent turns negative.
void Bounds::SetMinMax(glm::vec3 lo, glm::vec3 hi) {
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

// The box only grows, so whatever it held at the start stays inside. Callers must begin with a box
// that belongs to the result.
void Bounds::Encapsulate(glm::vec3 point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }

// Points exactly on a face count as inside.
bool Bounds::Contains(glm::vec3 point) const {
    glm::vec3 lo = min(), hi = max();
    return point.x >= lo.x && point.y >= lo.y && point.z >= lo.z && point.x <= hi.x && point.y <= hi.y &&
           point.z <= hi.z;
}

// Builds the axis-aligned box around the eight transformed corners, which for a rotated box is
// usually larger than the box itself. It starts from the transformed centre, a point inside the
// result, so no foreign point is pulled in. The w component is dropped without a divide, so the
// matrix has to be affine.
Bounds TransformBounds(const Bounds& local, const glm::mat4& toWorld) {
    Bounds out(glm::vec3(toWorld * glm::vec4(local.center, 1)), glm::vec3(0));
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i choose the side on x, y and z: i = 5 (binary 101) is the corner
        // at +x, -y, +z.
        glm::vec3 corner = local.center + local.extents * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        out.Encapsulate(glm::vec3(toWorld * glm::vec4(corner, 1)));
    }
    return out;
}

// With an unchanged vertex count the normals, texture coordinates, weights and triangles all stay,
// so moving vertices needs only this call. Normals are not recomputed; call RecalculateNormals
// when the shape changed.
void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    if (vertices.size() != m_Vertices.size()) {
        m_Normals.clear();
        m_Uv.clear();
        m_BoneWeights.clear();
        // Triangles that point past the new list would be invalid.
        const int count = static_cast<int>(vertices.size());
        // Only the upper limit needs checking, as ValidTriangles has already refused negative
        // indices.
        bool valid = std::all_of(m_Triangles.begin(), m_Triangles.end(), [count](int i) { return i < count; });
        if (!valid) {
            // One bad index drops every triangle, for example index 5 after going from 8 vertices
            // to 4. The submeshes are emptied but their number stays, and the flat list goes with
            // them because it must remain their concatenation.
            for (auto& sub : m_SubMeshes) sub.clear();
            m_Triangles.clear();
        }
    }
    m_Vertices = std::move(vertices);
    // Reads m_Vertices, so it has to follow the move.
    RecalculateBounds();
    m_Version = NextVersion();
}

// An empty list removes the normals; otherwise there must be one per vertex, so vertices are set
// first. A refused list leaves the mesh and its version unchanged.
bool Mesh::SetNormals(std::vector<glm::vec3> normals) {
    if (!normals.empty() && normals.size() != m_Vertices.size()) {
        Log::Error("Mesh '" + name + "': " + std::to_string(normals.size()) + " normals for " +
                   std::to_string(m_Vertices.size()) + " vertices");
        return false;
    }
    m_Normals = std::move(normals);
    m_Version = NextVersion();
    return true;
}

bool Mesh::SetUV(std::vector<glm::vec2> uv) {
    if (!uv.empty() && uv.size() != m_Vertices.size()) {
        Log::Error("Mesh '" + name + "': " + std::to_string(uv.size()) + " texture coordinates for " +
                   std::to_string(m_Vertices.size()) + " vertices");
        return false;
    }
    m_Uv = std::move(uv);
    m_Version = NextVersion();
    return true;
}

namespace {

// An empty list passes. Checking stops at the first bad index, so the log gets one message per
// refused list.
bool ValidTriangles(std::span<const int> triangles, size_t vertexCount, const std::string& name) {
    if (triangles.size() % 3 != 0) {
        Log::Error("Mesh '" + name + "': triangle list of " + std::to_string(triangles.size()) +
                   " indices is not a multiple of 3");
        return false;
    }
    for (int i : triangles) {
        if (i < 0 || static_cast<size_t>(i) >= vertexCount) {
            Log::Error("Mesh '" + name + "': triangle index " + std::to_string(i) + " outside " +
                       std::to_string(vertexCount) + " vertices");
            return false;
        }
    }
    return true;
}

}  // namespace

// Replaces all submeshes with a single one, unlike the overload that takes a submesh number. The
// check comes before the move, so a refused list leaves the old triangles in place.
bool Mesh::SetTriangles(std::vector<int> triangles) {
    if (!ValidTriangles(triangles, m_Vertices.size(), name)) return false;
    m_SubMeshes.assign(1, std::move(triangles));
    RebuildFlatTriangles();
    return true;
}

// Shrinking drops the last submeshes with their triangles, growing adds empty ones, and a negative
// count acts as 0.
void Mesh::SetSubMeshCount(int count) {
    m_SubMeshes.resize(static_cast<size_t>(std::max(0, count)));
    RebuildFlatTriangles();
}

std::vector<int> Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return {};
    return m_SubMeshes[static_cast<size_t>(subMesh)];
}

bool Mesh::SetTriangles(std::span<const int> triangles, int subMesh) {
    if (subMesh < 0) return false;
    if (!ValidTriangles(triangles, m_Vertices.size(), name)) return false;
    // Writing past the end creates the submeshes between: number 3 on a mesh with one submesh
    // makes four, with 1 and 2 empty. This comes after validation so that a refused list does not
    // change the count.
    if (subMesh >= subMeshCount()) m_SubMeshes.resize(static_cast<size_t>(subMesh) + 1);
    m_SubMeshes[static_cast<size_t>(subMesh)].assign(triangles.begin(), triangles.end());
    RebuildFlatTriangles();
    return true;
}

// Counts in triangles, not indices. Submesh lists of 6, 3 and 9 indices hold 2, 1 and 3 triangles,
// so submesh 2 starts at triangle 3 and has 3. An unknown submesh gives a default SubMesh.
Mesh::SubMesh Mesh::GetSubMesh(int subMesh) const {
    SubMesh out;
    if (subMesh < 0 || subMesh >= subMeshCount()) return out;
    for (int i = 0; i < subMesh; ++i) out.firstTriangle += static_cast<int>(m_SubMeshes[static_cast<size_t>(i)].size() / 3);
    out.triangleCount = static_cast<int>(m_SubMeshes[static_cast<size_t>(subMesh)].size() / 3);
    return out;
}

// The reverse of GetSubMesh, walking the same running total: with 2, 1 and 3 triangles, triangle 2
// lies in submesh 1. Empty submeshes never match, and an index past the last triangle gives -1.
int Mesh::SubMeshOfTriangle(int triangleIndex) const {
    if (triangleIndex < 0) return -1;
    int first = 0;
    for (int i = 0; i < subMeshCount(); ++i) {
        int count = static_cast<int>(m_SubMeshes[static_cast<size_t>(i)].size() / 3);
        if (triangleIndex < first + count) return i;
        first += count;
    }
    return -1;
}

// Must run after every change to the submesh lists. Joining them in order is what makes the ranges
// from GetSubMesh fit the flat list. It also takes the new version, so its callers do not.
void Mesh::RebuildFlatTriangles() {
    m_Triangles.clear();
    for (const auto& sub : m_SubMeshes) m_Triangles.insert(m_Triangles.end(), sub.begin(), sub.end());
    m_Version = NextVersion();
}

bool Mesh::SetBoneWeights(std::vector<BoneWeight> weights) {
    if (!weights.empty() && weights.size() != m_Vertices.size()) {
        Log::Error("Mesh '" + name + "': " + std::to_string(weights.size()) + " bone weights for " +
                   std::to_string(m_Vertices.size()) + " vertices");
        return false;
    }
    m_BoneWeights = std::move(weights);
    m_Version = NextVersion();
    return true;
}

void Mesh::SetBindposes(std::vector<glm::mat4> bindposes) {
    m_Bindposes = std::move(bindposes);
    m_Version = NextVersion();
}

// Leaves the version alone; SetVertices takes a new one after calling it.
void Mesh::RecalculateBounds() {
    if (m_Vertices.empty()) {
        m_Bounds = Bounds{};
        return;
    }
    // Starting from inverted extremes lets the first vertex set both corners. It has to be
    // lowest(), since min() is the smallest positive float and would be wrong for all-negative
    // coordinates. The early return keeps these extremes out of an empty mesh's bounds.
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& v : m_Vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    m_Bounds.SetMinMax(lo, hi);
}

// Vertices shared by index get a blended normal, while separate vertices at the same position stay
// independent, so an edge with duplicated vertices remains hard.
void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> normals(m_Vertices.size(), glm::vec3(0));
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3) {
        // The order a, b, c sets the direction: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives +z. The
        // cross product's length is twice the triangle's area, so a triangle three times as large
        // pulls three times as hard.
        int a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        // Area-weighted: the unnormalised cross product.
        glm::vec3 n = glm::cross(m_Vertices[b] - m_Vertices[a], m_Vertices[c] - m_Vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (glm::vec3& n : normals) {
        float len = glm::length(n);
        // A vertex used by no triangle, or only by ones without area, has a zero sum; it gets
        // straight up instead of a division by zero.
        n = len > 0 ? n / len : glm::vec3(0, 1, 0);
    }
    m_Normals = std::move(normals);
    m_Version = NextVersion();
}

// Takes a fresh version instead of going back to an old one, so a cache sees the emptied mesh as
// new content. The name is kept.
void Mesh::Clear() {
    m_Vertices.clear();
    m_Normals.clear();
    m_Uv.clear();
    m_SubMeshes.clear();
    m_Triangles.clear();
    m_BoneWeights.clear();
    m_Bindposes.clear();
    m_Bounds = Bounds{};
    m_Version = NextVersion();
}

}  // namespace platform
