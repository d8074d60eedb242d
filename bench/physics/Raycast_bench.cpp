// A ray against a 10,000-triangle mesh: our hierarchy and the mesh collider, beside a minimal
// median-split hierarchy and a walk over every triangle, all on the same mesh and the same rays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TriangleBvh.h"
#include "platform/render/Mesh.h"

using namespace platform;

namespace {

// A lumpy sphere of 50 x 100 quads: 10,000 triangles, about a body part's size.
struct TestMesh {
    // Shared by position: triangles index into this list, so its order must not change once they
    // are filled.
    std::vector<glm::vec3> vertices;
    // Three vertex indices per triangle, so triangle n starts at 3 * n.
    std::vector<int> triangles;
};

// Built on the first call and shared afterwards, so every benchmark here works on the same
// geometry and generating it falls outside the timed loops.
const TestMesh& Blob() {
    static const TestMesh mesh = [] {
        TestMesh m;
        const int rings = 50, segments = 100;
        // Both bounds are inclusive, giving 51 x 101 vertices: the last column repeats the
        // position of the first, up to rounding, so the quads close around the sphere without
        // wrapping an index.
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s) {
                const float theta = 3.14159265f * r / rings, phi = 6.2831853f * s / segments;
                // The bumps keep the radius between 0.45 and 0.55.
                const float radius = 0.5f + 0.05f * std::sin(5 * theta) * std::cos(3 * phi);
                m.vertices.push_back(radius * glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta),
                                                        std::sin(theta) * std::sin(phi)));
            }
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                // A row holds segments + 1 = 101 vertices. For r = 1, s = 2 this gives i = 103,
                // and the quad's corners are 103, 104, 205 and 204.
                const int i = r * (segments + 1) + s;
                // In the first row i and i + 1 both sit on the pole, so one triangle of each quad
                // there has no area; RayTriangle turns those down by their zero determinant.
                m.triangles.insert(m.triangles.end(), {i, i + 1, i + segments + 2, i, i + segments + 2, i + segments + 1});
            }
        return m;
    }();
    return mesh;
}

struct TestRay {
    // The direction has unit length, so a hit parameter t is also the distance from the origin.
    glm::vec3 origin, direction;
};

// Rays from a shell around the mesh toward random points near it: most hit, some miss.
const std::vector<TestRay>& Rays() {
    static const std::vector<TestRay> rays = [] {
        // A fixed seed gives the same rays in the same order to every benchmark that calls this.
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::vector<TestRay> out;
        // The count is a power of two because the loops below wrap their index with & 4095.
        for (int i = 0; i < 4096; ++i) {
            glm::vec3 from(unit(rng), unit(rng), unit(rng));
            from = glm::normalize(from) * 3.0f;
            // The targets fill a cube reaching 0.6 along each axis, its corners about 1.04 from
            // the centre, while the mesh ends at 0.55; that is where the misses come from.
            const glm::vec3 to(unit(rng) * 0.6f, unit(rng) * 0.6f, unit(rng) * 0.6f);
            out.push_back({from, glm::normalize(to - from)});
        }
        return out;
    }();
    return rays;
}

// Solves o + t * d = a + u * e1 + v * e2 by Cramer's rule, leaving as soon as u or v falls outside
// the triangle. Both faces count, since only the size of the determinant is tested. t means
// something only when the result is true.
bool RayTriangle(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                 float& t) {
    const glm::vec3 e1 = b - a, e2 = c - a, p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    // A determinant near zero means a ray parallel to the plane or a triangle without area;
    // leaving here avoids the division below.
    if (std::abs(det) < 1e-30f) return false;
    const float inv = 1.0f / det;
    const glm::vec3 s = o - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0 || u > 1) return false;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) * inv;
    // u + v > 1 lies beyond the edge from b to c.
    if (v < 0 || u + v > 1) return false;
    t = glm::dot(e2, q) * inv;
    return t >= 0;
}

// The reference: split every node at the median centroid of its longest axis, leaves of up to four,
// children visited in fixed order.
class MedianSplitBvh {
public:
    // Keeps a reference to the mesh, which must outlive the tree. Building permutes m_Order and
    // leaves the mesh's own index list alone.
    explicit MedianSplitBvh(const TestMesh& mesh) : m_Mesh(mesh) {
        const int n = static_cast<int>(mesh.triangles.size() / 3);
        m_Order.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) m_Order[static_cast<size_t>(i)] = i;
        Build(0, n);
    }

    // On entry best is the farthest distance accepted; on a hit it becomes the nearest one,
    // otherwise it is unchanged.
    bool Raycast(const glm::vec3& o, const glm::vec3& d, float& best) const {
        const glm::vec3 inv = 1.0f / d;
        bool found = false;
        // Each inner node pops one entry and pushes two, so the stack grows by one per level.
        // Halving 10,000 down to four takes 12 levels, hence 13 entries at most.
        int stack[64];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = m_Nodes[static_cast<size_t>(stack[--top])];
            float enter;
            // best shrinks with every hit, so boxes lying wholly behind the nearest hit so far are
            // skipped with their subtrees.
            if (!node.box.IntersectRay(o, inv, 0.0f, best, enter)) continue;
            if (node.count > 0) {
                for (int i = node.start; i < node.start + node.count; ++i) {
                    const int tri = m_Order[static_cast<size_t>(i)];
                    float t;
                    if (RayTriangle(o, d, V(tri, 0), V(tri, 1), V(tri, 2), t) && t < best) {
                        best = t;
                        found = true;
                    }
                }
            } else {
                // The right child goes in first so that the left one is popped next.
                stack[top++] = node.right;
                stack[top++] = node.start;  // left child index
            }
        }
        return found;
    }

private:
    struct Node {
        Aabb box;
        // A count above zero marks a leaf, whose triangles are m_Order[start] onward. In an inner
        // node count stays 0 and start holds the left child's index instead.
        int start = 0, count = 0, right = 0;
    };
    const glm::vec3& V(int tri, int k) const {
        return m_Mesh.vertices[static_cast<size_t>(m_Mesh.triangles[static_cast<size_t>(3 * tri + k)])];
    }
    glm::vec3 Centroid(int tri) const { return (V(tri, 0) + V(tri, 1) + V(tri, 2)) / 3.0f; }

    // Builds the subtree over m_Order[start, end) and returns its node index. The node is appended
    // before its children, which puts the root at 0, where Raycast begins.
    int Build(int start, int end) {
        // The node is addressed by index throughout, because the recursive calls grow m_Nodes and
        // may move its elements.
        const int index = static_cast<int>(m_Nodes.size());
        m_Nodes.emplace_back();
        // box bounds the whole triangles and is what rays are tested against; centroids only
        // serves to choose the split axis.
        Aabb box, centroids;
        for (int i = start; i < end; ++i) {
            const int tri = m_Order[static_cast<size_t>(i)];
            for (int k = 0; k < 3; ++k) box.Encapsulate(V(tri, k));
            centroids.Encapsulate(Centroid(tri));
        }
        m_Nodes[static_cast<size_t>(index)].box = box;
        if (end - start <= 4) {
            m_Nodes[static_cast<size_t>(index)].start = start;
            m_Nodes[static_cast<size_t>(index)].count = end - start;
            return index;
        }
        const glm::vec3 size = centroids.size();
        const int axis = size.x > size.y ? (size.x > size.z ? 0 : 2) : (size.y > size.z ? 1 : 2);
        const int mid = (start + end) / 2;
        // Puts the smaller centroids before mid without sorting fully. Splitting by count, not by
        // position, means even coinciding centroids divide: five triangles become two and three,
        // so no child is empty and the recursion ends.
        std::nth_element(m_Order.begin() + start, m_Order.begin() + mid, m_Order.begin() + end,
                         [&](int a, int b) { return Centroid(a)[axis] < Centroid(b)[axis]; });
        const int left = Build(start, mid);
        const int right = Build(mid, end);
        m_Nodes[static_cast<size_t>(index)].start = left;
        m_Nodes[static_cast<size_t>(index)].right = right;
        return index;
    }

    const TestMesh& m_Mesh;
    std::vector<int> m_Order;
    std::vector<Node> m_Nodes;
};

void BM_RayOurBvh(benchmark::State& state) {
    TriangleBvh bvh;
    bvh.Build(Blob().vertices, Blob().triangles);
    const auto& rays = Rays();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // Cycles through the rays: index 4096 wraps to 0.
        const TestRay& r = rays[i++ & 4095];
        TriangleBvh::Hit hit;
        hits += bvh.Raycast(r.origin, r.direction, 100.0f, hit);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RayOurBvh);

// The whole query path: layer and bounds filter, ray into mesh space, hit with texture coordinate.
void BM_RayPhysicsRaycastMeshCollider(benchmark::State& state) {
    Engine engine;
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(Blob().vertices);
    std::vector<glm::vec2> uv(Blob().vertices.size(), glm::vec2(0.5f));
    mesh->SetUV(uv);
    mesh->SetTriangles(Blob().triangles);
    GameObject* object = GameObject::Create("Blob");
    // Layer 8 matches the mask 1 << 8 passed to the query below.
    object->SetLayer(8);
    // The rotation gives the query a real change of space to do; it also means these rays meet the
    // blob at other places than in the sibling benchmarks.
    object->transform().SetEulerAngles({10, 20, 30});
    object->AddComponent<MeshCollider>(mesh);
    const auto& rays = Rays();
    size_t i = 0;
    for (auto _ : state) {
        const TestRay& r = rays[i++ & 4095];
        auto hit = Physics::Raycast(Ray{r.origin, r.direction}, 100.0f, 1 << 8);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_RayPhysicsRaycastMeshCollider);

void BM_RayMedianSplitReference(benchmark::State& state) {
    const MedianSplitBvh bvh(Blob());
    const auto& rays = Rays();
    size_t i = 0;
    for (auto _ : state) {
        const TestRay& r = rays[i++ & 4095];
        // Reset for every ray, since Raycast lowers it; a kept value would cut the next ray short
        // at the previous hit.
        float best = 100.0f;
        benchmark::DoNotOptimize(bvh.Raycast(r.origin, r.direction, best));
    }
}
BENCHMARK(BM_RayMedianSplitReference);

void BM_RayBruteForce(benchmark::State& state) {
    const TestMesh& m = Blob();
    const auto& rays = Rays();
    size_t i = 0;
    for (auto _ : state) {
        const TestRay& r = rays[i++ & 4095];
        float best = 100.0f;
        // No early exit: the nearest hit is known only after all 10,000 triangles.
        for (size_t k = 0; k < m.triangles.size(); k += 3) {
            float t;
            if (RayTriangle(r.origin, r.direction, m.vertices[static_cast<size_t>(m.triangles[k])],
                            m.vertices[static_cast<size_t>(m.triangles[k + 1])],
                            m.vertices[static_cast<size_t>(m.triangles[k + 2])], t) &&
                t < best)
                best = t;
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_RayBruteForce);

// A replaced mesh (a baked pose each physics step) pays one build before its next query.
void BM_BuildOurBvh(benchmark::State& state) {
    for (auto _ : state) {
        // Constructed inside the loop, so allocating and freeing the tree is part of the measured
        // time.
        TriangleBvh bvh;
        bvh.Build(Blob().vertices, Blob().triangles);
        benchmark::DoNotOptimize(bvh.nodeCount());
    }
}
BENCHMARK(BM_BuildOurBvh)->Unit(benchmark::kMicrosecond);

// What a re-baked pose with the same triangles costs instead: moving the boxes of the tree.
void BM_RefitOurBvh(benchmark::State& state) {
    TriangleBvh bvh;
    bvh.Build(Blob().vertices, Blob().triangles);
    // The vertices are the ones the tree was built from, so the boxes are recomputed for an
    // unmoved pose.
    for (auto _ : state) benchmark::DoNotOptimize(bvh.Refit(Blob().vertices));
}
BENCHMARK(BM_RefitOurBvh)->Unit(benchmark::kMicrosecond);

}  // namespace
