// What the writer stores reads back as it was: nodes, a skinned mesh with two material slots,
// materials with their shader and texture, animations; and the file is in glTF's own axes.
#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include "app/salon-content/GltfWriter.h"
#include "platform/model/GltfReader.h"
#include "platform/render/Material.h"

namespace {

// Builds a small model by hand with uneven values, so that a swapped, mirrored or dropped one
// shows after reading back. The nodes get the indices Root 0, Hips 1, Tip 2 and Part 3, and the
// skin, the animation and the tests refer to them by these numbers.
std::shared_ptr<platform::ModelAsset> Sample() {
    auto asset = std::make_shared<platform::ModelAsset>();
    asset->name = "Sample";
    // Appends a node and links it both ways with its parent. The parent must have been added
    // before, because its children list is updated here; a parent of -1 makes the node a root
    // instead.
    auto node = [&](const char* name, int parent, glm::vec3 at, glm::quat rot = glm::quat(1, 0, 0, 0)) {
        platform::ModelNode n;
        n.name = name;
        n.parent = parent;
        n.position = at;
        n.rotation = rot;
        asset->nodes.push_back(n);
        const int i = static_cast<int>(asset->nodes.size()) - 1;
        if (parent >= 0) asset->nodes[static_cast<size_t>(parent)].children.push_back(i);
        else asset->roots.push_back(i);
        return i;
    };
    node("Root", -1, {0, 0, 0});
    // The tilted axis gives the quaternion three different non-zero parts, so a sign or order that
    // the writer and reader treat differently cannot cancel out.
    node("Hips", 0, {0.2f, 1.0f, 0.1f}, glm::angleAxis(0.3f, glm::normalize(glm::vec3(1, 2, 3))));
    node("Tip", 1, {0.0f, 0.5f, 0.0f});
    const int skinned = node("Part", 0, {0, 0, 0});
    auto mesh = std::make_shared<platform::Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    mesh->SetNormals({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    // The 0.25 breaks the symmetry of the square: flipping v turns 0 and 1 into each other, but
    // 0.25 into 0.75.
    mesh->SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 0.25f}});
    mesh->SetSubMeshCount(2);
    // Both slots use vertices 0 and 2, so a writer that splits the mesh by slot would store six
    // vertices in place of four.
    mesh->SetTriangles(std::vector<int>{0, 1, 2}, 0);
    mesh->SetTriangles(std::vector<int>{0, 2, 3}, 1);
    platform::BoneWeight a, b;
    a.boneIndex0 = 0, a.weight0 = 1;
    // Bone indices count within the skin's joint list, not the node list. With joints {1, 2},
    // index 0 means Hips and index 1 means Tip. The weights of each vertex add up to 1.
    b.boneIndex0 = 0, b.weight0 = 0.25f, b.boneIndex1 = 1, b.weight1 = 0.75f;
    mesh->SetBoneWeights({a, a, b, b});
    // One matrix per joint, in joint order. The first takes away the position of Hips, the second
    // also the 0.5 by which Tip sits higher: 1.0 + 0.5 = 1.5.
    mesh->SetBindposes({glm::translate(glm::mat4(1.0f), glm::vec3(-0.2f, -1.0f, -0.1f)), glm::translate(glm::mat4(1.0f), glm::vec3(-0.2f, -1.5f, -0.1f))});
    // The two numbers are material indices, one for each submesh in order.
    asset->meshes.push_back({mesh, {0, 1}});
    asset->nodes[static_cast<size_t>(skinned)].mesh = 0;
    asset->nodes[static_cast<size_t>(skinned)].skin = 0;
    asset->skins.push_back({"Sample", {1, 2}});
    auto texture = std::make_shared<platform::Texture2D>(2, 2);
    texture->name = "Checker";
    // Opposite corners get different colours, so a swap of rows or columns moves them to another
    // index. The second one's alpha of 128 shows whether transparency survives.
    texture->SetPixel32(0, 0, {255, 0, 0, 255});  // bottom-left
    texture->SetPixel32(1, 1, {0, 0, 255, 128});  // top-right
    texture->wrapMode = platform::TextureWrapMode::Clamp;
    asset->textures.push_back(texture);
    asset->materials.push_back({"Sample_Skin", "Game/Beauty", 0, glm::vec4(1, 0.5f, 0.25f, 1), false});
    // No shader, no texture (-1), and the double-sided flag left at its default, which the tests
    // expect to be true. The material above sets it to false, so both values are covered.
    asset->materials.push_back({"Sample_Cloth", "", -1, glm::vec4(1)});
    platform::ModelAnimation anim;
    anim.name = "Bend";
    anim.length = 1.5f;
    // Moves and turns node 2, which is Tip. The last keys lie at 1.5, the same as the clip's
    // length, and the final list stays empty.
    anim.channels.push_back({2, {{0.0f, {0, 0.5f, 0}}, {1.5f, {0.1f, 0.5f, 0}}}, {{0.0f, glm::quat(1, 0, 0, 0)}, {1.5f, glm::angleAxis(0.5f, glm::vec3(0, 1, 0))}}, {}});
    asset->animations.push_back(anim);
    return asset;
}

// Writes to memory and reads back with the engine's reader. A failure is recorded here but null is
// still returned, so the caller has to assert on the result before using it.
std::shared_ptr<platform::ModelAsset> RoundTrip(const platform::ModelAsset& asset) {
    std::string error;
    const std::string bytes = WriteGlb(asset, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    auto back = platform::ParseGltfModel(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "sample.glb", &error);
    EXPECT_TRUE(back) << error;
    return back;
}

// The limit applies to the distance between the points, not to each coordinate. On failure only
// the first argument is printed, so the value read back goes first.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) { EXPECT_LT(glm::distance(a, b), 1e-5f) << a.x << "," << a.y << "," << a.z; }

}  // namespace

TEST(GltfWriterTest, WhatIsWrittenReadsBack) {
    const auto original = Sample();
    const auto back = RoundTrip(*original);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->nodes.size(), original->nodes.size());
    for (size_t i = 0; i < original->nodes.size(); ++i) {
        SCOPED_TRACE(original->nodes[i].name);
        EXPECT_EQ(back->nodes[i].name, original->nodes[i].name);
        EXPECT_EQ(back->nodes[i].parent, original->nodes[i].parent);
        ExpectNear(back->nodes[i].position, original->nodes[i].position);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped; close to 1 means equal.
        EXPECT_GT(std::abs(glm::dot(back->nodes[i].rotation, original->nodes[i].rotation)), 0.99999f);
    }
    const platform::Mesh& m = *back->meshes[0].mesh;
    const platform::Mesh& o = *original->meshes[0].mesh;
    ASSERT_EQ(m.vertexCount(), 4) << "the slots share one vertex list";
    for (int i = 0; i < 4; ++i) {
        ExpectNear(m.vertices()[i], o.vertices()[i]);
        ExpectNear(m.normals()[i], o.normals()[i]);
        EXPECT_LT(glm::distance(m.uv()[i], o.uv()[i]), 1e-6f);
        EXPECT_EQ(m.boneWeights()[i].boneIndex1, o.boneWeights()[i].boneIndex1);
        EXPECT_FLOAT_EQ(m.boneWeights()[i].weight0, o.boneWeights()[i].weight0);
    }
    ASSERT_EQ(m.subMeshCount(), 2);
    // Compares the index order as well, so a triangle that came back with its winding reversed
    // would fail.
    EXPECT_EQ(m.GetTriangles(1), o.GetTriangles(1));
    ASSERT_EQ(m.bindposes().size(), 2u);
    // glm indexes a matrix by column, so this compares the four columns of the second joint's
    // matrix, the one holding -1.5.
    for (int c = 0; c < 4; ++c) EXPECT_LT(glm::distance(m.bindposes()[1][c], o.bindposes()[1][c]), 1e-6f);
    EXPECT_EQ(back->meshes[0].materials, (std::vector<int>{0, 1}));
    EXPECT_EQ(back->nodes[3].skin, 0);
    EXPECT_EQ(back->skins[0].joints, (std::vector<int>{1, 2}));

    ASSERT_EQ(back->materials.size(), 2u);
    EXPECT_EQ(back->materials[0].name, "Sample_Skin");
    EXPECT_EQ(back->materials[0].shader, "Game/Beauty");
    // Exact comparison works because 1, 0.5 and 0.25 have exact binary forms.
    EXPECT_EQ(back->materials[0].color, glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(back->materials[1].texture, -1);
    EXPECT_FALSE(back->materials[0].doubleSided);
    EXPECT_TRUE(back->materials[1].doubleSided);
    EXPECT_FALSE(back->MakeMaterial(0)->doubleSided);
    EXPECT_TRUE(back->MakeMaterial(1)->doubleSided);
    // Follows the index in the material, not a fixed position, so the link between material and
    // texture is tested too.
    const auto& texture = back->textures[static_cast<size_t>(back->materials[0].texture)];
    EXPECT_EQ(texture->name, "Checker");
    EXPECT_EQ(texture->wrapMode, platform::TextureWrapMode::Clamp);
    EXPECT_EQ(texture->GetPixels32()[0], (platform::Color32{255, 0, 0, 255})) << "rows keep their order";
    // Pixels are stored row by row from the bottom: in a width of 2, (1, 1) lands at index 1 * 2 +
    // 1 = 3.
    EXPECT_EQ(texture->GetPixels32()[3], (platform::Color32{0, 0, 255, 128}));

    ASSERT_EQ(back->animations.size(), 1u);
    const auto& channel = back->animations[0].channels[0];
    EXPECT_EQ(channel.node, 2);
    EXPECT_FLOAT_EQ(back->animations[0].length, 1.5f);
    ExpectNear(channel.position.back().value, {0.1f, 0.5f, 0});
    EXPECT_GT(std::abs(glm::dot(channel.rotation.back().value, glm::angleAxis(0.5f, glm::vec3(0, 1, 0)))), 0.99999f);
}

// Reads the bytes with tinygltf directly. A round trip alone cannot notice an axis mistake that
// writer and reader make alike, since the two would cancel.
TEST(GltfWriterTest, FileIsInGltfAxes) {
    // A viewer of the file sees the model as the engine does: the right side at glTF's -X, texture
    // coordinates from the top of the image.
    const std::string bytes = WriteGlb(*Sample());
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    ASSERT_TRUE(loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<unsigned int>(bytes.size())))
        << err;
    ASSERT_EQ(model.nodes[1].translation.size(), 3u);
    // Node 1 is Hips, at x = 0.2 in the sample. The file stores doubles, so the expected value is
    // the float -0.2f widened, not the double -0.2.
    EXPECT_DOUBLE_EQ(model.nodes[1].translation[0], -0.2f);
    const auto& accessor = model.accessors[static_cast<size_t>(model.meshes[0].primitives[0].attributes.at("TEXCOORD_0"))];
    const auto& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
    float v0 = 0;
    // The offsets of view and accessor lead to the first vertex's u, and 4 more bytes skip that
    // float to reach v. Its v is 0 in the sample, so the file should hold 1 - 0 = 1.
    std::memcpy(&v0, &model.buffers[0].data[view.byteOffset + accessor.byteOffset + 4], 4);
    EXPECT_FLOAT_EQ(v0, 1.0f) << "v = 0 at the bottom here is 1 in the file";
    // Core glTF materials have no field for an engine shader name, so it travels in the extras.
    EXPECT_EQ(model.materials[0].extras.Get("shader").Get<std::string>(), "Game/Beauty");
    EXPECT_FALSE(model.materials[0].doubleSided);
    EXPECT_TRUE(model.materials[1].doubleSided);
}

// Two separately built samples are written, so output that depended on memory addresses, and not
// on content alone, could differ here.
TEST(GltfWriterTest, SameAssetSameBytes) { EXPECT_EQ(WriteGlb(*Sample()), WriteGlb(*Sample())); }
