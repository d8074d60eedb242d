// A bounding volume hierarchy over a triangle list: nearest ray hits, box queries and nearest points.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/Aabb.h"

namespace platform {

// Built once per mesh version (surface-area heuristic, binned), then read-only: queries may run on
// any thread once Build has returned. Coordinates are those of the vertices given (mesh space).
class TriangleBvh {
public:
    struct Hit {
        float t = 0.0f;     // ray parameter (distance when the direction is unit length)
        int triangle = -1;  // index into the triangle list / 3
        float u = 0.0f;     // barycentric weights of corners 1 and 2; corner 0 has 1 - u - v
        float v = 0.0f;
    };

    // `triangles` holds three vertex indices per triangle; indices outside `vertices` drop the triangle.
    void Build(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles);
    void Clear();
    // Moves the triangles to new vertex positions, keeping the tree's shape (the triangle list must be
    // the one built from). Much cheaper than Build; the tree gets looser as the shape drifts from the
    // one built on. False (tree unchanged) when an index is outside `vertices`.
    bool Refit(const std::vector<glm::vec3>& vertices);

    // The nearest hit with t in [0, tMax]; both faces of a triangle are hit.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float tMax, Hit& hit) const;
    // Calls fn(triangleIndex) for each triangle whose box meets `box`.
    template <class Fn>
    void Query(const Aabb& box, Fn&& fn) const;
    // The surface point nearest to `point`, with its triangle; false when there is no triangle.
    bool ClosestPoint(const glm::vec3& point, glm::vec3& closest, int& triangle) const;

    int triangleCount() const { return static_cast<int>(m_Tris.size()); }
    int nodeCount() const { return static_cast<int>(m_Nodes.size()); }
    Aabb bounds() const { return m_Nodes.empty() ? Aabb{} : Aabb{m_Nodes[0].min, m_Nodes[0].max}; }
    // The corners of triangle `index` (triangle-list order).
    void Corners(int index, glm::vec3& a, glm::vec3& b, glm::vec3& c) const;

private:
    // A leaf holds `count` triangles from `first`; an inner node's children are `first` and first + 1.
    struct Node {
        glm::vec3 min;
        uint32_t first;
        glm::vec3 max;
        uint32_t count;
    };
    // A triangle as corner 0 and its two edges, ready for the ray test.
    struct Tri {
        glm::vec3 v0, e1, e2;
        int index;
    };

    std::vector<Node> m_Nodes;
    std::vector<Tri> m_Tris;         // in leaf order
    std::vector<glm::ivec3> m_Corners;  // vertex indices of m_Tris, same order
    std::vector<int> m_LeafOfIndex;  // triangle index -> position in m_Tris, -1 when dropped
};

template <class Fn>
void TriangleBvh::Query(const Aabb& box, Fn&& fn) const {
    if (m_Nodes.empty()) return;
    uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = m_Nodes[stack[--top]];
        if (!Aabb{node.min, node.max}.Intersects(box)) continue;
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                const Tri& t = m_Tris[i];
                Aabb tb;
                tb.Encapsulate(t.v0);
                tb.Encapsulate(t.v0 + t.e1);
                tb.Encapsulate(t.v0 + t.e2);
                if (tb.Intersects(box)) fn(t.index);
            }
        } else if (top + 2 <= 64) {
            stack[top++] = node.first;
            stack[top++] = node.first + 1;
        }
    }
}

}  // namespace platform
