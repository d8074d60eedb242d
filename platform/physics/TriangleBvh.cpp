// Building and walking the triangle hierarchy: binned surface-area splits, ordered ray traversal.
#include "platform/physics/TriangleBvh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Builds a tree of boxes over a triangle list and walks it for the nearest ray hit and the nearest
// surface point. Build splits the triangles top down, then stores them in leaf order, so a leaf is
// a plain range of m_Tris. Refit keeps that tree and recomputes triangles and boxes from the
// stored vertex indices. Both walks hold a best distance that shrinks with each closer triangle
// and prunes boxes beyond it. Build and Refit rewrite the arrays the walks read, so neither may
// run during a query.
constexpr int kBins = 12;
constexpr uint32_t kMinSplit = 4;  // nodes this small are leaves without a look
// Nodes of 5 to 8 triangles become leaves when splitting does not pay. Larger ones are split
// whatever the cost, except at kMaxDepth, where a leaf may hold more.
constexpr uint32_t kMaxLeaf = 8;
constexpr int kMaxDepth = 56;  // below the traversal stacks' 64
constexpr float kTraversalCost = 1.0f;
constexpr float kTriangleCost = 1.0f;

// Half the surface area, which is enough because the split cost uses only ratios of areas. A box
// of 1 x 2 x 3 gives 2 + 6 + 3 = 11.
float Area(const Aabb& b) {
    if (b.IsEmpty()) return 0.0f;
    const glm::vec3 d = b.max - b.min;
    return d.x * d.y + d.y * d.z + d.z * d.x;
}

// Ericson, Real-Time Collision Detection 5.1.5.
glm::vec3 ClosestOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // The regions are tried in turn: corner a, corner b, edge ab, corner c, edge ac, edge bc, then
    // the inside. Each test relies on the earlier ones having failed, so their order matters.
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // d1 - d3 is the squared length of ab, so the quotient is how far along the edge p projects.
    // With a at the origin, b = (4,0,0), c = (0,4,0) and p = (1,-1,0), d1 is 4 and d3 is -12,
    // giving 4 / 16 = 0.25 and the point (1,0,0).
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // p projects inside the triangle. va, vb and vc are proportional to the weights of a, b and c,
    // and dividing by their sum makes the weights add up to 1.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Zero when p is inside the box. Nothing in the box can be nearer than this, which is what lets
// ClosestPoint skip a whole subtree.
float DistanceSquared(const Aabb& b, const glm::vec3& p) {
    const glm::vec3 q = glm::clamp(p, b.min, b.max);
    return glm::dot(q - p, q - p);
}

}  // namespace

void TriangleBvh::Clear() {
    m_Nodes.clear();
    m_Tris.clear();
    m_Corners.clear();
    m_LeafOfIndex.clear();
}

void TriangleBvh::Build(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles) {
    Clear();
    const int count = static_cast<int>(triangles.size() / 3);
    // Dropped triangles keep the -1 set here, so indices still follow the caller's list. One or
    // two leftover indices at the end of the list form no triangle and are ignored.
    m_LeafOfIndex.assign(static_cast<size_t>(count), -1);
    struct Prim {
        Aabb box;
        glm::vec3 centroid;
        int index;
    };
    std::vector<Prim> prims;
    prims.reserve(static_cast<size_t>(count));
    const int vertexCount = static_cast<int>(vertices.size());
    for (int i = 0; i < count; ++i) {
        const int i0 = triangles[3 * i], i1 = triangles[3 * i + 1], i2 = triangles[3 * i + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        Aabb box;
        box.Encapsulate(vertices[i0]);
        box.Encapsulate(vertices[i1]);
        box.Encapsulate(vertices[i2]);
        prims.push_back(Prim{box, box.center(), i});
    }
    // The tree stays without nodes, which the queries take as nothing to find.
    if (prims.empty()) return;

    // A node still to be decided, with its range [start, end) of prims. Splitting reorders prims
    // only inside that range, so ranges of other tasks stay valid.
    struct Task {
        uint32_t node, start, end;
        int depth;
    };
    m_Nodes.reserve(prims.size());
    m_Nodes.push_back(Node{});
    std::vector<Task> tasks{{0, 0, static_cast<uint32_t>(prims.size()), 0}};
    while (!tasks.empty()) {
        const Task task = tasks.back();
        tasks.pop_back();
        Aabb box, centroidBox;
        for (uint32_t i = task.start; i < task.end; ++i) {
            box.Encapsulate(prims[i].box);
            centroidBox.Encapsulate(prims[i].centroid);
        }
        const uint32_t n = task.end - task.start;
        // The depth limit bounds the fixed traversal stacks, even for triangles that keep
        // splitting unevenly.
        if (n <= kMinSplit || task.depth >= kMaxDepth) {
            m_Nodes[task.node] = Node{box.min, task.start, box.max, n};
            continue;
        }

        // Binned surface-area split along the longest centroid axis.
        const glm::vec3 extent = centroidBox.max - centroidBox.min;
        const int axis = extent.x > extent.y ? (extent.x > extent.z ? 0 : 2) : (extent.y > extent.z ? 1 : 2);
        // Halving by count is the fallback for when the bins give no usable split.
        uint32_t mid = task.start + n / 2;
        if (extent[axis] > 0.0f) {
            Aabb binBox[kBins];
            uint32_t binCount[kBins] = {};
            const float lo = centroidBox.min[axis];
            // Maps centroids to bins 0 to 11. With lo = 0 and an extent of 6 the scale is 2, so a
            // centroid at 2.5 falls in bin 5, while one at 6 gives 12 and is clamped to 11.
            const float scale = kBins / extent[axis];
            auto binOf = [&](const Prim& p) {
                return std::min(kBins - 1, static_cast<int>((p.centroid[axis] - lo) * scale));
            };
            for (uint32_t i = task.start; i < task.end; ++i) {
                const int bin = binOf(prims[i]);
                binBox[bin].Encapsulate(prims[i].box);
                ++binCount[bin];
            }
            float rightArea[kBins];
            uint32_t rightCount[kBins];
            Aabb acc;
            uint32_t accCount = 0;
            // Sweeps from the right so that entry b holds the area and count of bins b to 11.
            // Entry 0 is left unset, as the sweep below reads from entry 1 on.
            for (int b = kBins - 1; b > 0; --b) {
                acc.Encapsulate(binBox[b]);
                accCount += binCount[b];
                rightArea[b] = Area(acc);
                rightCount[b] = accCount;
            }
            float bestCost = std::numeric_limits<float>::max();
            int bestBin = -1;
            acc = Aabb{};
            accCount = 0;
            // Tries a cut after each bin b, with bins 0 to b on the left, growing the left box as
            // it goes.
            for (int b = 0; b < kBins - 1; ++b) {
                acc.Encapsulate(binBox[b]);
                accCount += binCount[b];
                // A cut with an empty side would not divide the node.
                if (accCount == 0 || rightCount[b + 1] == 0) continue;
                const float cost = Area(acc) * accCount + rightArea[b + 1] * rightCount[b + 1];
                if (cost < bestCost) {
                    bestCost = cost;
                    bestBin = b;
                }
            }
            const float parentArea = Area(box);
            // Expected cost of splitting, measured against testing all n triangles. With n = 6 and
            // a parent area of 10, a best cost of 40 gives 1 + 4 = 5 and the node is split; a best
            // cost of 50 gives 6 and it becomes a leaf.
            const float splitCost = kTraversalCost + (parentArea > 0 ? bestCost / parentArea : 0.0f) * kTriangleCost;
            if (bestBin >= 0 && splitCost >= n * kTriangleCost && n <= kMaxLeaf) {
                m_Nodes[task.node] = Node{box.min, task.start, box.max, n};
                continue;
            }
            if (bestBin >= 0) {
                // Uses the same binOf as the counting above, so the two sides match the counts the
                // cost was based on.
                mid = static_cast<uint32_t>(std::partition(prims.begin() + task.start, prims.begin() + task.end,
                                                           [&](const Prim& p) { return binOf(p) <= bestBin; }) -
                                            prims.begin());
                if (mid == task.start || mid == task.end) mid = task.start + n / 2;
            }
        } else if (n <= kMaxLeaf) {
            // All centroids coincide: a leaf if small, else halves by count so leaves stay small.
            m_Nodes[task.node] = Node{box.min, task.start, box.max, n};
            continue;
        }
        // The children are allocated side by side, so the parent stores only the left index. They
        // also get higher indices than the parent, which Refit's backward pass depends on.
        const uint32_t left = static_cast<uint32_t>(m_Nodes.size());
        m_Nodes.push_back(Node{});
        m_Nodes.push_back(Node{});
        // A count of 0 marks an inner node. The node is written by index because the push_back
        // calls above may have moved the array.
        m_Nodes[task.node] = Node{box.min, left, box.max, 0};
        tasks.push_back({left + 1, mid, task.end, task.depth + 1});
        tasks.push_back({left, task.start, mid, task.depth + 1});
    }

    m_Tris.reserve(prims.size());
    m_Corners.reserve(prims.size());
    // prims is now in its final order, so the ranges stored in the leaves index m_Tris and
    // m_Corners directly.
    for (uint32_t i = 0; i < prims.size(); ++i) {
        const int t = prims[i].index;
        const glm::ivec3 corners(triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]);
        const glm::vec3& a = vertices[corners.x];
        m_Tris.push_back(Tri{a, vertices[corners.y] - a, vertices[corners.z] - a, t});
        m_Corners.push_back(corners);
        m_LeafOfIndex[static_cast<size_t>(t)] = static_cast<int>(i);
    }
}

bool TriangleBvh::Refit(const std::vector<glm::vec3>& vertices) {
    if (m_Nodes.empty()) return true;
    const int vertexCount = static_cast<int>(vertices.size());
    // All indices are checked before anything is written, so a failure leaves the tree unchanged.
    // Negative ones need no test, as Build dropped their triangles.
    for (const glm::ivec3& c : m_Corners)
        if (c.x >= vertexCount || c.y >= vertexCount || c.z >= vertexCount) return false;
    for (size_t i = 0; i < m_Tris.size(); ++i) {
        const glm::ivec3& c = m_Corners[i];
        const glm::vec3& a = vertices[c.x];
        m_Tris[i].v0 = a;
        m_Tris[i].e1 = vertices[c.y] - a;
        m_Tris[i].e2 = vertices[c.z] - a;
    }
    // Children always come after their parent, so one backward pass sees children first.
    for (size_t n = m_Nodes.size(); n-- > 0;) {
        Node& node = m_Nodes[n];
        Aabb box;
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                box.Encapsulate(m_Tris[i].v0);
                box.Encapsulate(m_Tris[i].v0 + m_Tris[i].e1);
                box.Encapsulate(m_Tris[i].v0 + m_Tris[i].e2);
            }
        } else {
            box.Encapsulate(Aabb{m_Nodes[node.first].min, m_Nodes[node.first].max});
            box.Encapsulate(Aabb{m_Nodes[node.first + 1].min, m_Nodes[node.first + 1].max});
        }
        node.min = box.min;
        node.max = box.max;
    }
    return true;
}

// `index` must name a triangle that Build kept: a dropped one has -1 in m_LeafOfIndex, which is no
// position in m_Tris.
void TriangleBvh::Corners(int index, glm::vec3& a, glm::vec3& b, glm::vec3& c) const {
    const Tri& t = m_Tris[static_cast<size_t>(m_LeafOfIndex[static_cast<size_t>(index)])];
    a = t.v0;
    b = t.v0 + t.e1;
    c = t.v0 + t.e2;
}

bool TriangleBvh::Raycast(const glm::vec3& origin, const glm::vec3& direction, float tMax, Hit& hit) const {
    if (m_Nodes.empty()) return false;
    constexpr float kHuge = std::numeric_limits<float>::max();
    // A zero component gets a huge finite inverse, because an infinite one times zero would give
    // NaN in the slab arithmetic.
    const glm::vec3 invDir(direction.x != 0.0f ? 1.0f / direction.x : kHuge,
                           direction.y != 0.0f ? 1.0f / direction.y : kHuge,
                           direction.z != 0.0f ? 1.0f / direction.z : kHuge);
    float best = tMax;
    bool found = false;
    float enter;
    if (!Aabb{m_Nodes[0].min, m_Nodes[0].max}.IntersectRay(origin, invDir, 0.0f, best, enter)) return false;

    // Each inner node leaves at most one child waiting, so the depth limit of 56 keeps this within
    // 64.
    uint32_t stack[64];
    int top = 0;
    uint32_t current = 0;
    for (;;) {
        const Node& node = m_Nodes[current];
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                const Tri& tri = m_Tris[i];
                // Solves for t, u and v with the Möller-Trumbore test. For v0 at the origin, e1 =
                // (1,0,0), e2 = (0,1,0) and a ray from (0.25,0.25,-1) along +z, det is -1 and the
                // result is u = 0.25, v = 0.25, t = 1.
                const glm::vec3 p = glm::cross(direction, tri.e2);
                const float det = glm::dot(tri.e1, p);
                // Near zero, the ray runs parallel to the triangle or the triangle has no area.
                // Taking the absolute value lets both faces be hit.
                if (std::abs(det) < 1e-30f) continue;
                const float inv = 1.0f / det;
                const glm::vec3 s = origin - tri.v0;
                const float u = glm::dot(s, p) * inv;
                if (u < 0.0f || u > 1.0f) continue;
                const glm::vec3 q = glm::cross(s, tri.e1);
                const float v = glm::dot(direction, q) * inv;
                if (v < 0.0f || u + v > 1.0f) continue;
                const float t = glm::dot(tri.e2, q) * inv;
                // An equal t passes, so of two triangles hit at the same distance the one tested
                // later is reported.
                if (t < 0.0f || t > best) continue;
                best = t;
                hit = Hit{t, tri.index, u, v};
                found = true;
            }
            if (top == 0) break;
            // The waiting node's own box is not tested again; its triangles or its children's
            // boxes are tested against the current best.
            current = stack[--top];
            continue;
        }
        const uint32_t a = node.first, b = node.first + 1;
        float ta, tb;
        const bool hitA = Aabb{m_Nodes[a].min, m_Nodes[a].max}.IntersectRay(origin, invDir, 0.0f, best, ta);
        const bool hitB = Aabb{m_Nodes[b].min, m_Nodes[b].max}.IntersectRay(origin, invDir, 0.0f, best, tb);
        if (hitA && hitB) {
            // Nearer child first; the farther one waits and is skipped later if a hit came closer.
            if (ta <= tb) {
                current = a;
                stack[top++] = b;
            } else {
                current = b;
                stack[top++] = a;
            }
        } else if (hitA) {
            current = a;
        } else if (hitB) {
            current = b;
        } else {
            if (top == 0) break;
            current = stack[--top];
        }
    }
    return found;
}

bool TriangleBvh::ClosestPoint(const glm::vec3& point, glm::vec3& closest, int& triangle) const {
    if (m_Nodes.empty()) return false;
    float best = std::numeric_limits<float>::max();
    struct Entry {
        uint32_t node;
        float d2;
    };
    Entry stack[2 * kMaxDepth + 8];  // two pushed per inner node
    int top = 0;
    stack[top++] = {0, DistanceSquared(Aabb{m_Nodes[0].min, m_Nodes[0].max}, point)};
    while (top > 0) {
        const Entry e = stack[--top];
        // The entry was pushed under an older best, and a triangle found since may be nearer than
        // its whole box.
        if (e.d2 > best) continue;
        const Node& node = m_Nodes[e.node];
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                const Tri& t = m_Tris[i];
                const glm::vec3 q = ClosestOnTriangle(point, t.v0, t.v0 + t.e1, t.v0 + t.e2);
                const float d2 = glm::dot(q - point, q - point);
                // Strictly less, so the first triangle found keeps a tie, such as a shared edge.
                if (d2 < best) {
                    best = d2;
                    closest = q;
                    triangle = t.index;
                }
            }
            continue;
        }
        const uint32_t a = node.first, b = node.first + 1;
        const float da = DistanceSquared(Aabb{m_Nodes[a].min, m_Nodes[a].max}, point);
        const float db = DistanceSquared(Aabb{m_Nodes[b].min, m_Nodes[b].max}, point);
        // Push the farther first so the nearer is visited next.
        if (da <= db) {
            stack[top++] = {b, db};
            stack[top++] = {a, da};
        } else {
            stack[top++] = {a, da};
            stack[top++] = {b, db};
        }
    }
    // Still at the maximum when no triangle gave a usable distance, as for a point with NaN
    // coordinates; `closest` and `triangle` are then untouched.
    return best < std::numeric_limits<float>::max();
}

}  // namespace platform
