// Nearest surface point by a pass over the triangles, pruned by each triangle's box.
#include "platform/paint/SurfacePoint.h"

#include <cmath>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/render/Mesh.h"

namespace platform {

// Finds which part of the triangle p is nearest to from six dot products, testing corners and
// edges before the face. The order matters: the face formula at the end is valid only once the
// other regions are ruled out. The weights add up to 1.
glm::vec3 ClosestPointOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // Voronoi regions of the corners, then the edges, then the face.
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return {1, 0, 0};
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return {0, 1, 0};
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        // How far along ab the projection of p falls. For a (0,0,0), b (1,0,0), c (0,1,0) and p
        // (0.5,-1,0), d1 is 0.5 and d3 is -0.5, so v is 0.5, the middle of the edge.
        const float v = d1 / (d1 - d3);
        return {1 - v, v, 0};
    }
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return {0, 0, 1};
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const float w = d2 / (d2 - d6);
        return {1 - w, 0, w};
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return {0, 1 - w, w};
    }
    const float denom = va + vb + vc;
    if (denom == 0) return {1, 0, 0};  // degenerate triangle: its first corner
    // va, vb and vc are proportional to the areas facing each corner; dividing by their sum turns
    // them into weights.
    const float v = vb / denom, w = vc / denom;
    return {1 - v - w, v, w};
}

bool FindNearestSurfacePoint(const Mesh& mesh, const glm::mat4& toWorld, glm::vec3 worldPoint, SurfacePoint* out) {
    const auto& tris = mesh.triangles();
    const auto& uv = mesh.uv();
    const auto& local = mesh.vertices();
    // Positions and texture coordinates are read with the same index, so their counts must match.
    if (tris.size() < 3 || uv.size() != local.size()) return false;

    thread_local std::vector<glm::vec3> world;
    // Vertices are moved to world space before the search, so distances stay right under uneven
    // scaling. The buffer is reused by later calls on the thread.
    world.resize(local.size());
    for (size_t i = 0; i < local.size(); ++i) world[i] = glm::vec3(toWorld * glm::vec4(local[i], 1));

    float bestSq = std::numeric_limits<float>::max();
    int best = -1;
    glm::vec3 bestBary{0};
    const glm::vec3 p = worldPoint;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const glm::vec3& a = world[tris[t]];
        const glm::vec3& b = world[tris[t + 1]];
        const glm::vec3& c = world[tris[t + 2]];
        // Distance to the triangle's box is a lower bound of the distance to the triangle.
        const glm::vec3 lo = glm::min(a, glm::min(b, c));
        const glm::vec3 hi = glm::max(a, glm::max(b, c));
        // Per axis, how far p is outside the box, or 0 within it: for a box from 2 to 5 and p at
        // 1, the gap is 1.
        const glm::vec3 gap = glm::max(glm::vec3(0), glm::max(lo - p, p - hi));
        // Equal distances are skipped too, so the first of several equally near triangles wins, as
        // on a shared edge.
        if (glm::dot(gap, gap) >= bestSq) continue;
        const glm::vec3 bary = ClosestPointOnTriangle(p, a, b, c);
        const glm::vec3 q = a * bary.x + b * bary.y + c * bary.z;
        const glm::vec3 d = q - p;
        const float sq = glm::dot(d, d);
        if (sq < bestSq) {
            bestSq = sq;
            best = static_cast<int>(t / 3);
            bestBary = bary;
        }
    }
    // Still -1 when no distance compared as smaller, as with a NaN query point. `out` is then left
    // unwritten.
    if (best < 0) return false;
    const size_t t = static_cast<size_t>(best) * 3;
    out->triangleIndex = best;
    out->barycentric = bestBary;
    out->point = world[tris[t]] * bestBary.x + world[tris[t + 1]] * bestBary.y + world[tris[t + 2]] * bestBary.z;
    out->uv = uv[tris[t]] * bestBary.x + uv[tris[t + 1]] * bestBary.y + uv[tris[t + 2]] * bestBary.z;
    out->distance = std::sqrt(bestSq);
    return true;
}

}  // namespace platform
