// The triangle hierarchy answers exactly as a walk over every triangle does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/physics/TriangleBvh.h"

using namespace platform;

namespace {

// Each run of three entries in triangles indexes vertices and forms one triangle, the same layout
// that TriangleBvh::Build takes.
struct Soup {
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
};

// A bumpy sheet of small triangles plus scattered loose ones, so both dense and sparse regions exist.
Soup MakeSoup(int gridSide, int loose, unsigned seed) {
    Soup s;
    // The seed is fixed by the caller, so a failing ray or box index can be reproduced on the next
    // run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f), wide(-3.0f, 3.0f);
    for (int y = 0; y <= gridSide; ++y)
        for (int x = 0; x <= gridSide; ++x)
            s.vertices.push_back({x * 4.0f / gridSide - 2.0f, y * 4.0f / gridSide - 2.0f,
                                  0.3f * std::sin(x * 0.7f) * std::cos(y * 0.4f) + jitter(rng) * 0.1f});
    for (int y = 0; y < gridSide; ++y)
        for (int x = 0; x < gridSide; ++x) {
            // A row holds gridSide + 1 vertices, so the vertex above i is i + gridSide + 1. With
            // gridSide 40, x 2 and y 1, i is 43 and the cell's corners are 43, 44, 85 and 84,
            // split along 43 to 85.
            const int i = y * (gridSide + 1) + x;
            s.triangles.insert(s.triangles.end(), {i, i + 1, i + gridSide + 2, i, i + gridSide + 2, i + gridSide + 1});
        }
    for (int k = 0; k < loose; ++k) {
        const glm::vec3 c(wide(rng), wide(rng), wide(rng));
        // Must be taken before the three pushes below, so that it is the index of the first of
        // them. Loose triangles share no vertices with the sheet or each other.
        const int base = static_cast<int>(s.vertices.size());
        s.vertices.push_back(c + glm::vec3(jitter(rng), jitter(rng), jitter(rng)));
        s.vertices.push_back(c + glm::vec3(jitter(rng), jitter(rng), jitter(rng)));
        s.vertices.push_back(c + glm::vec3(jitter(rng), jitter(rng), jitter(rng)));
        s.triangles.insert(s.triangles.end(), {base, base + 1, base + 2});
    }
    return s;
}

// The reference: every triangle, nearest hit.
bool BruteRay(const Soup& s, const glm::vec3& o, const glm::vec3& d, float tMax, float& bestT, int& bestTri) {
    // Solves each triangle for its barycentric u, v and the ray parameter t. bestTri is left alone
    // when nothing is hit, so the caller sets it beforehand.
    bool found = false;
    bestT = tMax;
    for (size_t i = 0; i + 2 < s.triangles.size(); i += 3) {
        const glm::vec3 a = s.vertices[s.triangles[i]], b = s.vertices[s.triangles[i + 1]],
                        c = s.vertices[s.triangles[i + 2]];
        const glm::vec3 e1 = b - a, e2 = c - a, p = glm::cross(d, e2);
        const float det = glm::dot(e1, p);
        // A determinant near zero means the ray runs parallel to the triangle or the triangle has
        // no area; dividing by it would give useless values.
        if (std::abs(det) < 1e-30f) continue;
        const glm::vec3 t0 = o - a;
        const float u = glm::dot(t0, p) / det;
        const glm::vec3 q = glm::cross(t0, e1);
        const float v = glm::dot(d, q) / det;
        const float t = glm::dot(e2, q) / det;
        // Only the quotients are tested, not the sign of det, so both faces count. Shrinking bestT
        // as hits are found leaves the nearest. An equal t replaces the earlier hit, so on ties
        // the index depends on the order of the walk.
        if (u < 0 || v < 0 || u + v > 1 || t < 0 || t > bestT) continue;
        bestT = t;
        bestTri = static_cast<int>(i / 3);
        found = true;
    }
    return found;
}

TEST(TriangleBvh, RayHitsMatchEveryTriangleWalk) {
    const Soup soup = MakeSoup(40, 300, 7);
    TriangleBvh bvh;
    bvh.Build(soup.vertices, soup.triangles);
    // The sheet gives 40 x 40 x 2 = 3200 triangles and the loose ones 300, so 3500 are expected.
    EXPECT_EQ(bvh.triangleCount(), static_cast<int>(soup.triangles.size() / 3));

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-4.0f, 4.0f);
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const glm::vec3 o(pos(rng), pos(rng), pos(rng));
        const glm::vec3 d = glm::normalize(glm::vec3(pos(rng), pos(rng), pos(rng)) - o);
        // Every third ray is cut at 2 units, so the distance limit is tested too, including hits
        // that lie just out of reach.
        const float tMax = i % 3 == 0 ? 2.0f : 100.0f;
        float bruteT;
        int bruteTri = -1;
        const bool brute = BruteRay(soup, o, d, tMax, bruteT, bruteTri);
        TriangleBvh::Hit hit;
        const bool fast = bvh.Raycast(o, d, tMax, hit);
        ASSERT_EQ(fast, brute) << "ray " << i;
        if (!brute) continue;
        ++hits;
        // The distances are compared rather than the triangle indices, because rays through a
        // shared edge may rightly name either neighbour.
        EXPECT_NEAR(hit.t, bruteT, 1e-4f) << "ray " << i;
        const glm::vec3 a = soup.vertices[soup.triangles[3 * hit.triangle]];
        const glm::vec3 b = soup.vertices[soup.triangles[3 * hit.triangle + 1]];
        const glm::vec3 c = soup.vertices[soup.triangles[3 * hit.triangle + 2]];
        // u weighs the second corner and v the third. Rebuilding the point from them ties the
        // reported triangle, its weights and t together.
        const glm::vec3 p = a * (1 - hit.u - hit.v) + b * hit.u + c * hit.v;
        EXPECT_NEAR(glm::distance(p, o + d * hit.t), 0.0f, 1e-3f) << "ray " << i;
    }
    // Guards against a run in which nearly all rays miss and the comparison proves little.
    EXPECT_GT(hits, 200);
}

TEST(TriangleBvh, BoxQueryAndNearestPointMatchEveryTriangleWalk) {
    const Soup soup = MakeSoup(16, 60, 3);
    TriangleBvh bvh;
    bvh.Build(soup.vertices, soup.triangles);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-3.0f, 3.0f);
    for (int i = 0; i < 100; ++i) {
        const glm::vec3 c(pos(rng), pos(rng), pos(rng));
        const Aabb box = Aabb::FromCenterExtents(c, glm::vec3(0.5f));
        std::vector<int> found;
        bvh.Query(box, [&](int t) { found.push_back(t); });
        std::vector<int> expected;
        for (int t = 0; t < static_cast<int>(soup.triangles.size() / 3); ++t) {
            Aabb tb;
            for (int k = 0; k < 3; ++k) tb.Encapsulate(soup.vertices[soup.triangles[3 * t + k]]);
            // A triangle belongs in the answer when its bounding box meets the query box, even if
            // the triangle itself does not.
            if (tb.Intersects(box)) expected.push_back(t);
        }
        // The tree reports in its own order while the walk's list is ascending. Comparing whole
        // vectors also catches a triangle reported twice.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);

        glm::vec3 nearest;
        int tri = -1;
        ASSERT_TRUE(bvh.ClosestPoint(c, nearest, tri));
        float best = std::numeric_limits<float>::max();
        for (int t = 0; t < static_cast<int>(soup.triangles.size() / 3); ++t) {
            // Dense sampling of each triangle bounds the true distance from above.
            const glm::vec3 a = soup.vertices[soup.triangles[3 * t]], b = soup.vertices[soup.triangles[3 * t + 1]],
                            cc = soup.vertices[soup.triangles[3 * t + 2]];
            // Steps of a tenth give 66 sample points per triangle, corners and edges included.
            for (int u = 0; u <= 10; ++u)
                for (int v = 0; u + v <= 10; ++v) {
                    const glm::vec3 p = a + (b - a) * (u / 10.0f) + (cc - a) * (v / 10.0f);
                    best = std::min(best, glm::distance(p, c));
                }
        }
        EXPECT_LE(glm::distance(nearest, c), best + 1e-4f);
        // The true nearest point can fall between samples and so be a little closer than the best
        // of them; 0.05 allows for that gap.
        EXPECT_GE(glm::distance(nearest, c), best - 0.05f);
    }
}

TEST(TriangleBvh, DegenerateInputs) {
    TriangleBvh bvh;
    TriangleBvh::Hit hit;
    bvh.Build({}, {});
    EXPECT_FALSE(bvh.Raycast({0, 0, 0}, {0, 0, 1}, 10, hit));
    // Out-of-range indices drop their triangle; identical triangles still build a usable tree.
    std::vector<glm::vec3> v = {{-1, -1, 1}, {1, -1, 1}, {0, 1, 1}};
    std::vector<int> t = {0, 1, 7};
    // A hundred triangles in the same place cannot be separated by position, so the build has to
    // stop splitting some other way.
    for (int i = 0; i < 100; ++i) t.insert(t.end(), {0, 1, 2});
    bvh.Build(v, t);
    // Index 7 is beyond the three vertices, so the first of the 101 listed triangles is dropped.
    EXPECT_EQ(bvh.triangleCount(), 100);
    ASSERT_TRUE(bvh.Raycast({0, 0, 0}, {0, 0, 1}, 10, hit));
    EXPECT_NEAR(hit.t, 1.0f, 1e-6f);
    // Hits use the numbering of the list passed in. The dropped triangle keeps number 0, so a
    // usable hit is 1 or higher.
    EXPECT_GE(hit.triangle, 1);
}

}  // namespace
