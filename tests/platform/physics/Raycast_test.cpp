// Raycasts: texture coordinates on a mesh, distance and layer limits, primitives, replaced meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

using namespace platform;

namespace {

// A unit quad in its xy plane, facing +z, uv (0,0) at the lower left and (1,1) at the upper right.
std::shared_ptr<Mesh> MakeQuad() {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
    mesh->SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Both triangles share the diagonal from corner 0 to corner 2: triangle 0 is the lower right
    // half (u > v), triangle 1 the upper left. Their corners run counter-clockwise seen from +z,
    // which is what makes the quad face +z.
    mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3});
    return mesh;
}

// gtest builds a new fixture object for each test, so the engine is constructed before a test body
// creates its first GameObject and no test inherits another's engine.
class RaycastTest : public ::testing::Test {
protected:
    Engine engine;

    // Places a quad and returns its collider as a plain pointer; the tests compare hits against it
    // and do not delete it. The default layer 8 matters to the test that casts with the mask 1 <<
    // 8.
    MeshCollider* AddQuad(const glm::vec3& position, const glm::vec3& euler, const glm::vec3& scale, int layer = 8) {
        GameObject* object = GameObject::Create("Quad");
        object->SetLayer(layer);
        object->transform().SetPosition(position);
        object->transform().SetEulerAngles(euler);
        object->transform().SetLocalScale(scale);
        return object->AddComponent<MeshCollider>(MakeQuad());
    }
};

// Works backwards from the answer: picks a texel, computes the world point at its centre, shoots
// at that point and expects the same texel back. Rotation, unequal scale and position all have to
// cancel out for this to hold.
TEST_F(RaycastTest, RayThroughATexelReturnsThatTexelsCoordinate) {
    // A 2 x 1 quad, turned to face the camera at -z and tilted, standing 3 units away.
    MeshCollider* quad = AddQuad({0.2f, 1.0f, 3.0f}, {10.0f, 180.0f, 0.0f}, {2.0f, 1.0f, 1.0f});
    const int width = 64, height = 32;
    struct Case {
        int x, y;
    };
    // The list has two opposite corners and the two texels on either side of the middle. Texel
    // (31,15) has u 0.492 and v 0.484, so it lies in triangle 0; (32,16) has u 0.508 and v 0.516,
    // so it lies in triangle 1.
    const Case cases[] = {{0, 0}, {63, 31}, {10, 20}, {31, 15}, {32, 16}, {5, 30}, {60, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "texel " << c.x << "," << c.y);
        // The added half aims at the texel's centre, leaving half a texel of room for rounding on
        // each side. Texel (10,20) gives uv (0.1641, 0.6406); multiplied back by 64 and 32 this is
        // (10.5, 20.5), which the casts below cut to (10,20).
        const glm::vec2 uv((c.x + 0.5f) / width, (c.y + 0.5f) / height);
        // The quad's corners lie at -0.5 and 0.5 in its own space, so uv minus 0.5 is the local
        // point. TransformPoint then applies scale, rotation and position.
        const glm::vec3 target = quad->transform().TransformPoint({uv.x - 0.5f, uv.y - 0.5f, 0.0f});
        const glm::vec3 origin(0.0f, 1.5f, -2.0f);
        auto hit = Physics::Raycast(Ray{origin, glm::normalize(target - origin)}, 100.0f, 1 << 8);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(static_cast<int>(hit->textureCoord.x * width), c.x);
        EXPECT_EQ(static_cast<int>(hit->textureCoord.y * height), c.y);
        EXPECT_NEAR(glm::distance(hit->point, target), 0.0f, 1e-4f);
        EXPECT_NEAR(hit->distance, glm::distance(origin, target), 1e-4f);
        EXPECT_EQ(hit->collider.Get(), quad);
        // Texels on both sides of the diagonal are cast at, so either index is right here.
        EXPECT_TRUE(hit->triangleIndex == 0 || hit->triangleIndex == 1);
        const glm::vec3& w = hit->barycentricCoordinate;
        EXPECT_NEAR(w.x + w.y + w.z, 1.0f, 1e-5f);
        // The normal faces the ray's origin.
        EXPECT_LT(glm::dot(hit->normal, target - origin), 0.0f);
        // The quad is stretched 2 to 1, so a normal carried through the scale without being
        // normalized again could fail this.
        EXPECT_NEAR(glm::length(hit->normal), 1.0f, 1e-5f);
    }
}

// The quad stands exactly 5 units down the ray, so limits of 5.01 and 4.99 bracket it closely.
TEST_F(RaycastTest, MaximumDistanceAndLayerMaskLimitHits) {
    AddQuad({0, 0, 5}, {0, 0, 0}, {1, 1, 1}, 8);
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    struct Case {
        const char* what;
        float maxDistance;
        int32_t mask;
        bool hits;
    };
    // Each row that misses does so for one reason. The mask -1 has all bits set, so the last row
    // can fail only through its negative distance, and 1 << 9 shares no bit with the quad's 1 <<
    // 8.
    const Case cases[] = {
        {"within reach", 5.01f, 1 << 8, true},
        {"beyond the maximum distance", 4.99f, 1 << 8, false},
        {"layer masked out", 100.0f, 1 << 9, false},
        {"every layer", 100.0f, Physics::kAllLayers, true},
        {"default layers include 8", 100.0f, Physics::kDefaultRaycastLayers, true},
        {"empty mask", 100.0f, 0, false},
        {"negative distance", -1.0f, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Physics::Raycast(ray, c.maxDistance, c.mask).has_value(), c.hits);
    }
}

TEST_F(RaycastTest, IgnoreRaycastLayerIsOutsideTheDefaultMask) {
    AddQuad({0, 0, 5}, {0, 0, 0}, {1, 1, 1}, Physics::kIgnoreRaycastLayer);
    // No distance or mask is passed, so the defaults are what is tested. The second cast, with all
    // layers, shows that the quad is there and that the mask alone caused the miss.
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}).has_value());
    EXPECT_TRUE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 10.0f, Physics::kAllLayers).has_value());
}

TEST_F(RaycastTest, NearestColliderWinsAndRaycastAllSortsByDistance) {
    // The farther quad is created first, so returning colliders in creation order would fail both
    // the nearest-hit and the sorting checks.
    MeshCollider* far = AddQuad({0, 0, 6}, {0, 0, 0}, {1, 1, 1});
    MeshCollider* near = AddQuad({0, 0, 4}, {0, 0, 0}, {1, 1, 1});
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().SetPosition({0, 0, 8});
    auto* sphere = ball->AddComponent<SphereCollider>();
    // The ball is a trigger at z 8, behind both quads; it can be told apart from them by the flag
    // as well as by distance.
    sphere->isTrigger = true;

    auto hit = Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 2}}, 100.0f, -1);  // direction need not be unit
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.Get(), near);
    // The direction has length 2, so the quad is reached at ray parameter 2. Expecting 4 pins the
    // distance to world units rather than multiples of the direction.
    EXPECT_NEAR(hit->distance, 4.0f, 1e-5f);

    auto all = Physics::RaycastAll(Ray{{0, 0, 0}, {0, 0, 1}}, 100.0f, -1);
    // The expected order is the quads at 4 and 6, then the front of the ball at about 7.5.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider.Get(), near);
    EXPECT_EQ(all[1].collider.Get(), far);
    EXPECT_EQ(all[2].collider.Get(), sphere);
    // The last argument set to false leaves triggers out, so the two quads remain.
    EXPECT_EQ(Physics::RaycastAll(Ray{{0, 0, 0}, {0, 0, 1}}, 100.0f, -1, false).size(), 2u);
}

TEST_F(RaycastTest, DisabledInactiveAndDestroyedCollidersAreNotHit) {
    MeshCollider* quad = AddQuad({0, 0, 5}, {0, 0, 0}, {1, 1, 1});
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    // Each switch is tried off and on again with no engine step in between, so a change has to
    // count for the very next query.
    quad->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(ray, 10, -1));
    quad->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(ray, 10, -1));
    quad->gameObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray, 10, -1));
    quad->gameObject().SetActive(true);
    // This hit is held across the object's destruction to check what its collider and transform
    // read as afterwards.
    auto kept = Physics::Raycast(ray, 10, -1);
    ASSERT_TRUE(kept);
    GameObject::Destroy(&quad->gameObject());
    // The step comes before the checks, so they state what holds once a step has run after
    // Destroy, not what holds right after the call.
    engine.Step();
    EXPECT_FALSE(Physics::Raycast(ray, 10, -1));
    EXPECT_EQ(kept->collider.Get(), nullptr);  // a kept hit reads as absent
    EXPECT_EQ(kept->transform(), nullptr);
}

TEST_F(RaycastTest, ReplacedOrEditedMeshIsWhatRaysHit) {
    MeshCollider* collider = AddQuad({0, 0, 5}, {0, 0, 0}, {1, 1, 1});
    // Starts at x 3, well outside the quad's span of -0.5 to 0.5, and hits only once the mesh with
    // corners from 2.5 to 3.5 is in place.
    const Ray aside{{3, 0, 0}, {0, 0, 1}};
    EXPECT_FALSE(Physics::Raycast(aside, 10, -1));

    // A new mesh (a freshly baked pose, say) moved 3 units right.
    auto moved = MakeQuad();
    moved->SetVertices({{2.5f, -0.5f, 0}, {3.5f, -0.5f, 0}, {3.5f, 0.5f, 0}, {2.5f, 0.5f, 0}});
    // With no mesh the collider has no surface, so the ray through the old quad's middle has to
    // miss.
    collider->SetSharedMesh(nullptr);
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 10, -1));
    collider->SetSharedMesh(moved);
    EXPECT_TRUE(Physics::Raycast(aside, 10, -1));
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 10, -1));
    // Builds and refits are added together because the edit below may be taken up by either; what
    // is checked is that it costs one update in total.
    const int updates = collider->BuildCount() + collider->RefitCount();

    // Editing the shared mesh in place updates the tree once, on the next query.
    moved->SetVertices({{-0.5f, 1.5f, 0}, {0.5f, 1.5f, 0}, {0.5f, 2.5f, 0}, {-0.5f, 2.5f, 0}});
    EXPECT_FALSE(Physics::Raycast(aside, 10, -1));
    EXPECT_TRUE(Physics::Raycast(Ray{{0, 2, 0}, {0, 0, 1}}, 10, -1));
    EXPECT_TRUE(Physics::Raycast(Ray{{0, 2, 0}, {0, 0, 1}}, 10, -1));
    // Three queries ran since the edit. The first had to update the tree, and the other two had to
    // reuse it.
    EXPECT_EQ(collider->BuildCount() + collider->RefitCount(), updates + 1);

    // A different triangle list always builds anew.
    const int builds = collider->BuildCount();
    // Only the lower right half of the quad is left, and it has no texture coordinates, so rays
    // must work on a mesh without them.
    auto single = std::make_shared<Mesh>();
    single->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}});
    single->SetTriangles(std::vector<int>{0, 1, 2});
    collider->SetSharedMesh(single);
    EXPECT_TRUE(Physics::Raycast(Ray{{0.4f, -0.4f, 0}, {0, 0, 1}}, 10, -1));
    // This point lies in the upper left half, which the new mesh lacks. A tree still holding the
    // old two triangles would report a hit.
    EXPECT_FALSE(Physics::Raycast(Ray{{-0.4f, 0.4f, 0}, {0, 0, 1}}, 10, -1));
    EXPECT_EQ(collider->BuildCount(), builds + 1);
}

TEST_F(RaycastTest, ReBakedPosesStayExactOverManyRefits) {
    // The same triangles re-baked at a new place each step, as a posed body part is.
    MeshCollider* collider = AddQuad({0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    // Running three times kRefitsPerBuild steps takes the collider through several rounds of
    // refits and rebuilds, so drift that builds up over refits would show.
    for (int step = 0; step < 3 * MeshCollider::kRefitsPerBuild; ++step) {
        SCOPED_TRACE(step);
        const float x = 0.1f * step;
        auto baked = MakeQuad();
        baked->SetVertices({{x - 0.5f, -0.5f, 1}, {x + 0.5f, -0.5f, 1}, {x + 0.5f, 0.5f, 1}, {x - 0.5f, 0.5f, 1}});
        collider->SetSharedMesh(nullptr);
        // The mesh is cleared and replaced as a new object at each step. The triangle list stays
        // the same, which is what lets the tree be refitted instead of built.
        collider->SetSharedMesh(baked);
        // The ray passes 0.25 right of the quad's centre, so u is 0.5 + 0.25 = 0.75. It runs from
        // z -1 to the quad at z 1, a distance of 2.
        auto hit = Physics::Raycast(Ray{{x + 0.25f, 0.25f, -1}, {0, 0, 1}}, 10, -1);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->textureCoord.x, 0.75f, 1e-5f);
        EXPECT_NEAR(hit->distance, 2.0f, 1e-5f);
        // This ray passes 0.1 outside the left edge, where the previous step's quad began, so
        // bounds or vertices left over from earlier steps are likely to show.
        EXPECT_FALSE(Physics::Raycast(Ray{{x - 0.6f, 0, -1}, {0, 0, 1}}, 10, -1));
    }
    // The two checks bound the policy from both sides: rebuilding must happen now and then, yet
    // refits must outnumber builds.
    EXPECT_GE(collider->BuildCount(), 3);
    EXPECT_GT(collider->RefitCount(), collider->BuildCount());
}

TEST_F(RaycastTest, BakedSkinnedPoseIsWhatRaysHit) {
    // A quad skinned to one bone; the bone moves 2 units back and turns; the baked pose replaces
    // the collider's mesh, as the touchable body part does at each physics step.
    GameObject* body = GameObject::Create("Body");
    GameObject* bone = GameObject::Create("Bone");
    bone->transform().SetParent(&body->transform());
    auto bind = MakeQuad();
    BoneWeight w;
    w.weight0 = 1.0f;
    bind->SetBoneWeights(std::vector<BoneWeight>(4, w));
    // An identity bind pose means the bone's rest position coincides with the mesh's origin, so
    // any later bone movement carries straight over to the vertices.
    bind->SetBindposes({glm::mat4(1.0f)});
    auto* skin = body->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(bind);
    skin->SetBones({&bone->transform()});
    auto* collider = body->AddComponent<MeshCollider>(bind);

    const Ray ray{{0.25f, 0.25f, -5.0f}, {0, 0, 1}};
    auto before = Physics::Raycast(ray, 20, -1);
    ASSERT_TRUE(before);
    EXPECT_NEAR(before->distance, 5.0f, 1e-4f);

    bone->transform().SetLocalPosition({0, 0, 2});
    bone->transform().SetLocalEulerAngles({0, 0, 90});  // quarter turn about the ray's axis
    auto baked = std::make_shared<Mesh>();
    // Baking writes the posed vertices into a separate mesh. The collider sees them only when it
    // is given that mesh below.
    skin->BakeMesh(*baked);
    collider->SetSharedMesh(nullptr);
    collider->SetSharedMesh(baked);
    auto after = Physics::Raycast(ray, 20, -1);
    ASSERT_TRUE(after);
    // The ray starts at z -5 and the bone moved the quad from z 0 to z 2, so the distance grows
    // from 5 to 7.
    EXPECT_NEAR(after->distance, 7.0f, 1e-4f);
    // The turned quad puts texel (0.75, 0.25) where (0.75, 0.75) was before.
    EXPECT_NEAR(before->textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(before->textureCoord.y, 0.75f, 1e-4f);
    // A quarter turn sends (x, y) to (-y, x), so the corner region at (0.25, -0.25) lands under
    // the ray at (0.25, 0.25). Its uv is (0.75, 0.25).
    EXPECT_NEAR(after->textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(after->textureCoord.y, 0.25f, 1e-4f);
}

TEST_F(RaycastTest, BothFacesOfAMeshAreHit) {
    AddQuad({0, 0, 5}, {0, 0, 0}, {1, 1, 1});
    auto front = Physics::Raycast(Ray{{0, 0, 10}, {0, 0, -1}}, 10, -1);
    auto back = Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 10, -1);
    ASSERT_TRUE(front && back);
    // The quad itself faces +z. The hit from behind reports the opposite normal, so the normal
    // follows the side the ray came from.
    EXPECT_NEAR(front->normal.z, 1.0f, 1e-5f);
    EXPECT_NEAR(back->normal.z, -1.0f, 1e-5f);
}

TEST_F(RaycastTest, PrimitiveShapes) {
    GameObject* boxObject = GameObject::Create("Box");
    boxObject->transform().SetPosition({0, 0, 10});
    boxObject->transform().SetEulerAngles({0, 90, 0});
    boxObject->transform().SetLocalScale({2, 1, 1});
    auto* box = boxObject->AddComponent<BoxCollider>();
    // Size times scale is 2 x 1 x 4. After the yaw the box covers x -2 to 2 and z 9 to 11, which
    // gives the distances in the table: 9 to the face at z 9, 20 - 11 = 9 from behind, and 3 - 2 =
    // 1 to the end.
    box->size = {1, 1, 4};  // after the yaw of 90 its local z runs along world x; scale x along world -z

    GameObject* ballObject = GameObject::Create("Ball");
    ballObject->transform().SetPosition({5, 0, 10});
    ballObject->transform().SetLocalScale({1, 3, 1});
    // The largest scale component sets the radius, so the sphere stays round with radius 1.5 and
    // is hit at 10 - 1.5 = 8.5.
    auto* ball = ballObject->AddComponent<SphereCollider>();  // radius 0.5 x 3

    GameObject* pillObject = GameObject::Create("Pill");
    pillObject->transform().SetPosition({-5, 0, 10});
    // The height includes the caps: the capsule reaches from y -1 to 1, so rays from y 10 and -10
    // travel 9 units.
    auto* pill = pillObject->AddComponent<CapsuleCollider>();  // along y, radius 0.5, height 2

    struct Case {
        const char* what;
        Ray ray;
        Collider* expected;
        float distance;
        glm::vec3 normal;
    };
    const Case cases[] = {
        {"box face", {{0, 0, 0}, {0, 0, 1}}, box, 9.0f, {0, 0, -1}},
        {"box long side", {{1.5f, 0, 20}, {0, 0, -1}}, box, 9.0f, {0, 0, 1}},
        {"box end", {{3, 0, 10}, {-1, 0, 0}}, box, 1.0f, {1, 0, 0}},
        {"scaled sphere", {{5, 0, 0}, {0, 0, 1}}, ball, 8.5f, {0, 0, -1}},
        {"capsule side", {{-5, 0.2f, 0}, {0, 0, 1}}, pill, 9.5f, {0, 0, -1}},
        {"capsule cap", {{-5, 10, 10}, {0, -1, 0}}, pill, 9.0f, {0, 1, 0}},
        {"capsule along its axis from below", {{-5, -10, 10}, {0, 1, 0}}, pill, 9.0f, {0, -1, 0}},
        {"miss beside capsule", {{-5.6f, 0, 0}, {0, 0, 1}}, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = Physics::Raycast(c.ray, 100.0f, -1);
        // A null collider marks a row that must miss; skipping ahead keeps the checks below from
        // reading an empty hit.
        if (!c.expected) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider.Get(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0.0f, 1e-4f);
        // Primitives have no triangles, and -1 says so.
        EXPECT_EQ(hit->triangleIndex, -1);
    }
    // A ray starting inside a primitive does not hit it.
    EXPECT_FALSE(ball->Raycast(Ray{{5, 0, 10}, {0, 0, 1}}, 100.0f));
    EXPECT_FALSE(box->Raycast(Ray{{0, 0, 10}, {0, 0, 1}}, 100.0f));
    // The start at y 0.7 is above the straight part, which ends at 0.5, so this tests the inside
    // of the round cap.
    EXPECT_FALSE(pill->Raycast(Ray{{-5, 0.7f, 10}, {0, 0, 1}}, 100.0f));
}

TEST_F(RaycastTest, NearestSurfaceHitMapsAWorldPointOntoTheTexture) {
    // The yaw turns the quad's local x along world -z, so u falls as z grows: z 4.5 gives u 0.75
    // and z 6 gives u 0. Height maps as v = 0.5 + y / 2, so y 0.5 gives 0.75.
    MeshCollider* quad = AddQuad({0, 0, 5}, {0, 90, 0}, {2, 2, 2});  // faces +x, spans z 4..6, y -1..1
    struct Case {
        glm::vec3 point;
        glm::vec2 uv;
        glm::vec3 onSurface;
    };
    const Case cases[] = {
        {{0.3f, 0.5f, 5.0f}, {0.5f, 0.75f}, {0, 0.5f, 5}},     // in front of the middle
        {{-0.2f, -1.0f, 4.5f}, {0.75f, 0.0f}, {0, -1, 4.5f}},  // behind, on the lower edge
        {{0.0f, 3.0f, 9.0f}, {0.0f, 1.0f}, {0, 1, 6}},         // beyond a corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        auto hit = quad->NearestSurfaceHit(c.point);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(glm::distance(hit->point, c.onSurface), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(hit->textureCoord, c.uv), 0.0f, 1e-4f);
        EXPECT_NEAR(hit->distance, glm::distance(c.point, c.onSurface), 1e-4f);
        EXPECT_EQ(hit->collider.Get(), quad);
    }
    // As with rays, the normal points to the side the query point is on, so the two sides give
    // opposite signs.
    EXPECT_GT(quad->NearestSurfaceHit({1, 0, 5})->normal.x, 0.99f);
    EXPECT_LT(quad->NearestSurfaceHit({-1, 0, 5})->normal.x, -0.99f);
}

TEST_F(RaycastTest, ClosestPointOnShapes) {
    MeshCollider* quad = AddQuad({0, 0, 5}, {0, 0, 0}, {2, 2, 2});
    EXPECT_NEAR(glm::distance(quad->ClosestPoint({0.3f, -0.2f, 9}), glm::vec3(0.3f, -0.2f, 5)), 0.0f, 1e-5f);
    // This point lies in the quad's plane but beyond its edge, so the answer is clamped to the
    // edge at x 1, half of the scaled width 2.
    EXPECT_NEAR(glm::distance(quad->ClosestPoint({4, 0, 5}), glm::vec3(1, 0, 5)), 0.0f, 1e-5f);
    GameObject* ballObject = GameObject::Create("Ball");
    auto* ball = ballObject->AddComponent<SphereCollider>();
    EXPECT_NEAR(glm::distance(ball->ClosestPoint({0, 3, 0}), glm::vec3(0, 0.5f, 0)), 0.0f, 1e-5f);
    // A point inside the sphere comes back unchanged, without being pushed to the surface, which
    // is why the comparison is exact.
    EXPECT_EQ(ball->ClosestPoint({0.1f, 0, 0}), glm::vec3(0.1f, 0, 0));
}

}  // namespace
