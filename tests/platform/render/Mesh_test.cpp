// Mesh consistency rules, sub-meshes, bounds, and baking a skinned pose.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

using namespace platform;

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

std::shared_ptr<Mesh> Quad() {
    auto m = std::make_shared<Mesh>();
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    m->SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3});
    return m;
}

}  // namespace

TEST(MeshTest, RefusesInconsistentLists) {
    auto m = Quad();
    uint64_t v = m->version();
    EXPECT_FALSE(m->SetTriangles(std::vector<int>{0, 1, 4}));
    EXPECT_FALSE(m->SetTriangles(std::vector<int>{0, 1}));
    EXPECT_FALSE(m->SetTriangles(std::vector<int>{0, -1, 2}));
    EXPECT_EQ(m->triangles().size(), 6u);
    EXPECT_EQ(m->version(), v);
    EXPECT_FALSE(m->SetUV({{0, 0}}));
    EXPECT_FALSE(m->SetNormals({{0, 0, 1}}));
    // A new vertex count clears the per-vertex lists and triangles that no longer fit.
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(m->uv().empty());
    EXPECT_TRUE(m->triangles().empty());
    EXPECT_NE(m->version(), v);
}

TEST(MeshTest, SubMeshesConcatenateInOrder) {
    auto m = Quad();
    m->SetSubMeshCount(2);
    ASSERT_TRUE(m->SetTriangles(std::vector<int>{0, 1, 2}, 0));
    ASSERT_TRUE(m->SetTriangles(std::vector<int>{0, 2, 3, 3, 2, 1}, 1));
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3, 3, 2, 1}));
    EXPECT_EQ(m->GetSubMesh(1).firstTriangle, 1);
    EXPECT_EQ(m->GetSubMesh(1).triangleCount, 2);
    EXPECT_EQ(m->SubMeshOfTriangle(0), 0);
    EXPECT_EQ(m->SubMeshOfTriangle(2), 1);
    EXPECT_EQ(m->SubMeshOfTriangle(3), -1);
    EXPECT_TRUE(m->GetTriangles(5).empty());
}

TEST(MeshTest, BoundsAndNormals) {
    auto m = Quad();
    ExpectNear(m->bounds().center, {0.5f, 0.5f, 0});
    ExpectNear(m->bounds().size(), {1, 1, 0});
    m->RecalculateNormals();
    for (const glm::vec3& n : m->normals()) ExpectNear(n, {0, 0, 1});
    Bounds b(glm::vec3(0), glm::vec3(2));
    b.Encapsulate({3, 0, 0});
    ExpectNear(b.max(), {3, 1, 1});
    EXPECT_TRUE(b.Contains({2.5f, 0, 0}));
    EXPECT_FALSE(b.Contains({2.5f, 2, 0}));
    Bounds moved = TransformBounds(m->bounds(), glm::translate(glm::mat4(1), glm::vec3(10, 0, 0)));
    ExpectNear(moved.center, {10.5f, 0.5f, 0});
}

TEST(MeshTest, MeshFilterCopiesOnFirstOwnUse) {
    Engine engine;
    auto shared = Quad();
    auto* filter = GameObject::Create("q")->AddComponent<MeshFilter>();
    filter->SetSharedMesh(shared);
    auto own = filter->mesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(filter->mesh(), own);
    EXPECT_EQ(filter->sharedMesh(), own);
    EXPECT_EQ(own->triangles(), shared->triangles());
}

class SkinnedMeshTest : public ::testing::Test {
protected:
    // An arm along +x from the origin: vertices at x = 0, 1, 2; the first bone owns x = 0, the
    // second (at x = 1) owns x = 2, and the middle vertex is shared half and half.
    void SetUp() override {
        m_Root = GameObject::Create("Role");
        GameObject* bone0 = GameObject::Create("Upper");
        GameObject* bone1 = GameObject::Create("Lower");
        bone0->transform().SetParent(&m_Root->transform());
        bone1->transform().SetParent(&bone0->transform());
        bone1->transform().SetLocalPosition({1, 0, 0});
        m_Bones = {&bone0->transform(), &bone1->transform()};

        m_Mesh = std::make_shared<Mesh>();
        m_Mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
        m_Mesh->SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
        m_Mesh->SetUV({{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}});
        m_Mesh->SetTriangles(std::vector<int>{0, 1, 3, 1, 2, 3});
        BoneWeight w0, w1, wMid;
        w0.boneIndex0 = 0, w0.weight0 = 1;
        w1.boneIndex0 = 1, w1.weight0 = 1;
        wMid.boneIndex0 = 0, wMid.weight0 = 0.5f, wMid.boneIndex1 = 1, wMid.weight1 = 0.5f;
        m_Mesh->SetBoneWeights({w0, wMid, w1, w1});
        m_Mesh->SetBindposes({m_Bones[0]->worldToLocalMatrix(), m_Bones[1]->worldToLocalMatrix()});

        m_Renderer = m_Root->AddComponent<SkinnedMeshRenderer>();
        m_Renderer->SetSharedMesh(m_Mesh);
        m_Renderer->SetBones(m_Bones);
    }

    Engine m_Engine;
    GameObject* m_Root = nullptr;
    std::vector<Transform*> m_Bones;
    std::shared_ptr<Mesh> m_Mesh;
    SkinnedMeshRenderer* m_Renderer = nullptr;
};

TEST_F(SkinnedMeshTest, BindPoseBakesToTheSharedMesh) {
    Mesh baked;
    m_Renderer->BakeMesh(baked);
    ASSERT_EQ(baked.vertexCount(), 4);
    for (int i = 0; i < 4; ++i) ExpectNear(baked.vertices()[i], m_Mesh->vertices()[i]);
    EXPECT_EQ(baked.triangles(), m_Mesh->triangles());
    EXPECT_EQ(baked.uv(), m_Mesh->uv());
}

TEST_F(SkinnedMeshTest, BentElbowMovesTheOwnedVertices) {
    // Bend the lower bone 90 degrees about z: x = 2 goes to (1, 1).
    m_Bones[1]->SetLocalEulerAngles({0, 0, 90});
    Mesh baked;
    m_Renderer->BakeMesh(baked);
    ExpectNear(baked.vertices()[0], {0, 0, 0});
    ExpectNear(baked.vertices()[2], {1, 1, 0});
    ExpectNear(baked.vertices()[3], {0, 1, 0});
    // The shared vertex sits at its bind place for both bones (the elbow), so blending keeps it.
    ExpectNear(baked.vertices()[1], {1, 0, 0});
    ExpectNear(baked.normals()[2], {-1, 0, 0});
    ExpectNear(baked.bounds().max(), {1, 1, 0});
}

TEST_F(SkinnedMeshTest, PoseIsInTheRendererSpace) {
    // Moving the whole model moves the bones with it; the bake stays in the renderer's own space.
    m_Root->transform().SetPosition({5, 0, 0});
    m_Root->transform().SetLocalScale({2, 2, 2});
    Mesh baked;
    m_Renderer->BakeMesh(baked);
    ExpectNear(baked.vertices()[2], {2, 0, 0});
    ExpectNear(m_Renderer->bounds().max(), {9, 2, 0});
}

TEST_F(SkinnedMeshTest, BakingAgainReusesTheMeshAndFollowsThePose) {
    auto first = m_Renderer->CurrentMesh();
    m_Bones[0]->SetLocalPosition({0, 3, 0});
    auto second = m_Renderer->CurrentMesh();
    EXPECT_EQ(first, second);
    ExpectNear(second->vertices()[0], {0, 3, 0});
    // An unchanged pose gives the same bake; a change of the shared mesh is followed too.
    uint64_t version = second->version();
    EXPECT_EQ(m_Renderer->CurrentMesh()->version(), version);
    auto vertices = m_Mesh->vertices();
    vertices[0] = {0, 0, 1};
    m_Mesh->SetVertices(vertices);
    ExpectNear(m_Renderer->CurrentMesh()->vertices()[0], {0, 3, 1});
    // Moving the renderer's own object moves its space with the bones: the bake stays put.
    m_Root->transform().SetPosition({4, 0, 0});
    ExpectNear(m_Renderer->CurrentMesh()->vertices()[0], {0, 3, 1});
}

TEST_F(SkinnedMeshTest, DestroyedBoneLeavesItsVerticesInBindPlace) {
    m_Bones[0]->SetLocalPosition({0, 3, 0});
    GameObject::Destroy(&m_Bones[1]->gameObject());
    m_Engine.Step();
    EXPECT_EQ(m_Renderer->bones()[1], nullptr);
    Mesh baked;
    m_Renderer->BakeMesh(baked);
    ExpectNear(baked.vertices()[2], {2, 0, 0});
    ExpectNear(baked.vertices()[0], {0, 3, 0});
}
