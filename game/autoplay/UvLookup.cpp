// The texture-space grid of a mesh's triangles.
#include "game/autoplay/UvLookup.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"

namespace autoplay {

namespace {

// With 64 cells, 0.5 falls in cell 32, while 1.0 gives 64 and is clamped to 63. Coordinates
// outside 0 to 1 land in the edge cells; Build and Find both go through here, so they agree on the
// cell.
int CellOf(float t) { return std::clamp(static_cast<int>(std::floor(t * UvLookup::kCells)), 0, UvLookup::kCells - 1); }

// Barycentric weights of `p` in the triangle (a, b, c); nothing when it is degenerate.
bool Weights(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec3& w) {
    const glm::vec2 v0 = b - a, v1 = c - a, v2 = p - a;
    // Twice the triangle's signed area. Its sign cancels in the divisions below, so either winding
    // works. For a = (0,0), b = (1,0), c = (0,1) and p = (0.25,0.25), d is 1 and the weights are
    // 0.5, 0.25, 0.25.
    const float d = v0.x * v1.y - v1.x * v0.y;
    if (std::abs(d) < 1e-12f) return false;
    const float wb = (v2.x * v1.y - v1.x * v2.y) / d;
    const float wc = (v0.x * v2.y - v2.x * v0.y) / d;
    w = {1.0f - wb - wc, wb, wc};
    constexpr float kEdge = -1e-5f;  // a point on a shared edge belongs to both triangles
    return w.x >= kEdge && w.y >= kEdge && w.z >= kEdge;
}

}  // namespace

void UvLookup::Build(const platform::Mesh& mesh) {
    m_Cells.assign(static_cast<size_t>(kCells * kCells), {});
    const auto& uv = mesh.uv();
    const auto& triangles = mesh.triangles();
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const glm::vec2 a = uv[static_cast<size_t>(triangles[t])], b = uv[static_cast<size_t>(triangles[t + 1])],
                        c = uv[static_cast<size_t>(triangles[t + 2])];
        const glm::vec2 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
        // A triangle is listed in every cell of its bounding box, including cells it may not
        // touch; Find settles that with the exact test. One spanning u from 0.10 to 0.13 takes
        // columns 6 to 8.
        for (int y = CellOf(lo.y); y <= CellOf(hi.y); ++y)
            for (int x = CellOf(lo.x); x <= CellOf(hi.x); ++x)
                m_Cells[static_cast<size_t>(x + y * kCells)].push_back(static_cast<int>(t / 3));
    }
    m_TriangleCount = triangles.size();
    m_UvCount = uv.size();
}

std::vector<glm::vec3> UvLookup::Find(const std::shared_ptr<platform::Mesh>& mesh, glm::vec2 uv) {
    std::vector<glm::vec3> points;
    // One index reads both a vertex and its texture coordinate, so the two arrays must be equally
    // long.
    if (!mesh || mesh->uv().size() != mesh->vertices().size() || mesh->uv().empty()) return points;
    // On the first call the weak pointer is empty, which forces the build before m_Cells is read.
    // Positions are not part of the grid; they are read from the mesh on each call.
    if (m_Mesh.lock() != mesh || m_TriangleCount != mesh->triangles().size() || m_UvCount != mesh->uv().size()) {
        Build(*mesh);
        m_Mesh = mesh;
    }
    const auto& uvs = mesh->uv();
    const auto& vertices = mesh->vertices();
    const auto& triangles = mesh->triangles();
    // There may be several points: parts of the mesh that share texture space each give one, and a
    // point on a common edge is returned once per triangle.
    for (int t : m_Cells[static_cast<size_t>(CellOf(uv.x) + CellOf(uv.y) * kCells)]) {
        const size_t i = static_cast<size_t>(t) * 3;
        const size_t ia = static_cast<size_t>(triangles[i]), ib = static_cast<size_t>(triangles[i + 1]),
                     ic = static_cast<size_t>(triangles[i + 2]);
        glm::vec3 w;
        if (Weights(uv, uvs[ia], uvs[ib], uvs[ic], w))
            points.push_back(vertices[ia] * w.x + vertices[ib] * w.y + vertices[ic] * w.z);
    }
    return points;
}

}  // namespace autoplay
