// Reading glTF binary files: the mirror into the engine's axes, skins bound to their joints, clips
// for an animator, and bad files refused with a message naming the file and the fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <tiny_gltf.h>
#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/model/GltfReader.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace {

// A skinned triangle under a two-node skeleton "Model" > "Hips" > "Tail", and one animation.
struct Source {
    // The tests edit this document before it is written out. All vertex, index, matrix and
    // animation data sits in buffer 0, so a case can damage one byte or one count and leave the
    // rest sound.
    tinygltf::Model model;

    // Appends the values to buffer 0 and adds one view and one accessor over them, returning the
    // accessor's index. The count is in elements, not in T: nine floats read as VEC3 make 3.
    // Buffer 0 must already exist, so the constructor adds it before the first call.
    template <class T>
    int Accessor(const std::vector<T>& values, int componentType, int type, size_t count) {
        // Views start on a multiple of four because glTF wants data aligned to its component size.
        // The three 16-bit indices end at byte 138, so two zero bytes go in before the float
        // matrices at 140.
        auto& data = model.buffers[0].data;
        while (data.size() % 4) data.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = data.size();
        view.byteLength = values.size() * sizeof(T);
        const auto* p = reinterpret_cast<const unsigned char*>(values.data());
        data.insert(data.end(), p, p + view.byteLength);
        model.bufferViews.push_back(view);
        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size()) - 1;
    }

    // Nodes are referred to by the order they are added: 0 is Model, 1 Hips, 2 Tail, 3 Skin. The
    // child lists, the joints, the channel targets and the tests below all rely on these numbers.
    Source() {
        model.asset.version = "2.0";
        model.buffers.emplace_back();
        // An empty translation leaves the property unset, which glTF reads as no offset.
        auto node = [&](const char* name, std::vector<double> t, std::vector<int> children) {
            tinygltf::Node n;
            n.name = name;
            n.translation = std::move(t);
            n.children = std::move(children);
            model.nodes.push_back(n);
        };
        node("Model", {}, {1, 3});
        node("Hips", {1.0, 2.0, 3.0}, {2});
        node("Tail", {0.0, 1.0, 0.0}, {});
        node("Skin", {}, {});
        // The mesh hangs on Skin, a sibling of Hips that is not itself a joint.
        model.nodes[3].mesh = 0;
        model.nodes[3].skin = 0;
        tinygltf::Primitive prim;
        prim.attributes["POSITION"] = Accessor(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 3);
        prim.attributes["TEXCOORD_0"] = Accessor(std::vector<float>{0, 0, 1, 0, 0, 1}, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, 3);
        // Joint numbers index skin.joints, not the nodes: 0 means Hips and 1 means Tail. The first
        // vertex belongs to Hips, the other two to Tail. Four 16-bit numbers take 8 bytes per
        // vertex, which the bad joint case counts on.
        prim.attributes["JOINTS_0"] = Accessor(std::vector<uint16_t>{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, 3);
        // All the weight is on the first joint, so each vertex follows exactly one node and its
        // expected position needs no blending.
        prim.attributes["WEIGHTS_0"] = Accessor(std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 3);
        prim.indices = Accessor(std::vector<uint16_t>{0, 1, 2}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 3);
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        tinygltf::Mesh mesh;
        mesh.name = "Triangle";
        mesh.primitives.push_back(prim);
        model.meshes.push_back(mesh);
        tinygltf::Skin skin;
        skin.joints = {1, 2};
        // Inverse bind matrices of Hips at (1, 2, 3) and Tail at (1, 3, 3).
        std::vector<float> ibm;
        // These are positions in the whole model: Tail's own offset (0, 1, 0) on top of Hips at
        // (1, 2, 3) gives (1, 3, 3). They must agree with the node translations above, or the skin
        // would not rest on the mesh's own vertices.
        for (const glm::vec3& at : {glm::vec3(1, 2, 3), glm::vec3(1, 3, 3)}) {
            const glm::mat4 m = glm::inverse(glm::translate(glm::mat4(1.0f), at));
            // glm keeps matrices by column and glTF stores them the same way, so walking the
            // columns outside and the rows inside needs no transpose.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) ibm.push_back(m[c][r]);
        }
        skin.inverseBindMatrices = Accessor(ibm, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 2);
        model.skins.push_back(skin);
        tinygltf::Animation anim;
        anim.name = "Wag";
        tinygltf::AnimationSampler sampler;
        sampler.input = Accessor(std::vector<float>{0.0f, 2.0f}, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 2);
        // Quaternions are stored x, y, z, w. The first key is no rotation, the second has the sine
        // and cosine of 45 degrees, which is a quarter turn about Y.
        sampler.output = Accessor(std::vector<float>{0, 0, 0, 1, 0, 0.7071068f, 0, 0.7071068f}, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 2);
        anim.samplers.push_back(sampler);
        // Three channels share one sampler. Their order, Hips, Tail, Model, is the order in which
        // the clip test expects its tracks.
        for (int target : {1, 2, 0}) {
            tinygltf::AnimationChannel channel;
            channel.sampler = 0;
            channel.target_node = target;
            channel.target_path = "rotation";
            anim.channels.push_back(channel);
        }
        model.animations.push_back(anim);
        tinygltf::Scene scene;
        // Model is the scene's single root; the other nodes are reached through its children.
        scene.nodes = {0};
        model.scenes.push_back(scene);
        model.defaultScene = 0;
    }

    // The last two arguments turn pretty printing off and binary output on, so the result is a
    // .glb image in memory. A failed write is reported but does not stop the test.
    std::string Bytes() const {
        std::ostringstream out;
        tinygltf::TinyGLTF writer;
        EXPECT_TRUE(writer.WriteGltfSceneToStream(&model, out, false, true));
        return out.str();
    }
};

// The name passed here is what the reader puts before its messages; the refusal test checks for
// it.
std::shared_ptr<platform::ModelAsset> Parse(const std::string& bytes, std::string* error = nullptr) {
    return platform::ParseGltfModel(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "test.glb", error);
}

}  // namespace

TEST(GltfReaderTest, MirrorsIntoTheEngineAxes) {
    std::string error;
    // The bytes are a temporary that is gone after this statement, so the asset read below has to
    // stand without them.
    auto asset = Parse(Source().Bytes(), &error);
    ASSERT_TRUE(asset) << error;
    ASSERT_EQ(asset->nodes.size(), 4u);
    // Nodes keep their place from the file, so 1 is Hips, written at (1, 2, 3).
    EXPECT_EQ(asset->nodes[1].position, glm::vec3(-1, 2, 3)) << "x mirrored";
    ASSERT_EQ(asset->meshes.size(), 1u);
    const platform::Mesh& mesh = *asset->meshes[0].mesh;
    EXPECT_EQ(mesh.vertices()[1], glm::vec3(-1, 0, 0));
    // The third vertex has v = 1 in the file and 1 - 1 = 0 here; the first has 0 and becomes 1.
    EXPECT_EQ(mesh.uv()[2], glm::vec2(0, 0)) << "v from the top of the image to the bottom";
    EXPECT_EQ(mesh.uv()[0], glm::vec2(0, 1));
    EXPECT_EQ(mesh.triangles(), (std::vector<int>{0, 2, 1})) << "the mirror's winding turned back";
    ASSERT_EQ(mesh.bindposes().size(), 2u);
    // The bind pose must take the joint's mirrored place to the origin. Left unmirrored it would
    // subtract 1 from x = -1 and give (-2, 0, 0).
    EXPECT_EQ(glm::vec3(mesh.bindposes()[0] * glm::vec4(-1, 2, 3, 1)), glm::vec3(0)) << "bind poses mirrored too";
    // A quarter turn about glTF's Y is a quarter turn the other way here.
    const auto& rotation = asset->animations[0].channels[0].rotation.back().value;
    // Channel 0 turns Hips and its last key is the quarter turn, so mirroring x shows as a changed
    // sign on the quaternion's y.
    EXPECT_NEAR(rotation.y, -0.7071068f, 1e-6f);
}

TEST(GltfReaderTest, InstanceBindsTheSkinAndRestsAtTheBindPose) {
    // Declared first, so it is destroyed after the asset and the object list.
    platform::Engine engine;
    auto asset = Parse(Source().Bytes());
    ASSERT_TRUE(asset);
    std::vector<platform::GameObject*> objects;
    platform::GameObject* root = asset->Instantiate(&objects);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "Model");
    // The object list follows the node numbers, so 3 is the Skin node that carries the mesh.
    auto* renderer = objects[3]->GetComponent<platform::SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    ASSERT_EQ(renderer->bones().size(), 2u);
    // Bones follow the order of the skin's joints, not of the nodes: the second joint is node 2,
    // Tail.
    EXPECT_EQ(renderer->bones()[1], &objects[2]->transform());
    auto baked = renderer->CurrentMesh();
    // At rest each joint's pose undoes its bind pose, so the skinned vertices equal the mesh's own
    // up to rounding.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(glm::distance(baked->vertices()[i], asset->meshes[0].mesh->vertices()[i]), 0.0f, 1e-5f);
    // Moving the tail moves only the vertices it carries (the second and third).
    objects[2]->transform().SetLocalPosition({0.0f, 2.0f, 0.0f});
    // The mesh is asked for again after the move. Tail went from y = 1 to y = 2, so its vertices
    // rise by 1, from 1 to 2 and from 0 to 1, while the one on Hips stays at 0.
    baked = renderer->CurrentMesh();
    EXPECT_NEAR(baked->vertices()[2].y, 2.0f, 1e-5f);
    EXPECT_NEAR(baked->vertices()[1].y, 1.0f, 1e-5f);
    EXPECT_NEAR(baked->vertices()[0].y, 0.0f, 1e-5f);
}

// The second argument of MakeClip is the node the animator sits on. Paths are counted from there,
// and a channel outside that node's subtree gets no track.
TEST(GltfReaderTest, ClipsReachOnlyWhatTheirAnimatorCan) {
    auto asset = Parse(Source().Bytes());
    ASSERT_TRUE(asset);
    // From "Model", the node named after a humanoid bone is a bone track.
    auto fromModel = asset->MakeClip(asset->animations[0], asset->FindNode("Model"));
    ASSERT_EQ(fromModel->tracks.size(), 3u);
    // Asserted rather than expected, because the next line dereferences it.
    ASSERT_TRUE(fromModel->tracks[0].bone);
    EXPECT_EQ(*fromModel->tracks[0].bone, platform::HumanBodyBones::Hips);
    // Tail is not matched to a humanoid bone, so it goes by its path, which leaves out the
    // animator's own node.
    EXPECT_EQ(fromModel->tracks[1].path, "Hips/Tail");
    auto clip = asset->MakeClip(asset->animations[0], asset->FindNode("Hips"));
    ASSERT_EQ(clip->tracks.size(), 2u) << "the channel of 'Model', above the animator, is left out";
    EXPECT_FALSE(clip->tracks[0].bone) << "the animator's own node goes by path";
    // An empty path means the animator's own node.
    EXPECT_EQ(clip->tracks[0].path, "");
    EXPECT_FALSE(clip->tracks[1].bone);
    EXPECT_EQ(clip->tracks[1].path, "Tail");
    // The length is the time of the last key, 2 seconds, not the number of keys.
    EXPECT_FLOAT_EQ(clip->length, 2.0f);
}

// Each case builds a good Source, damages one thing and names a piece of the message that must
// come back. Checking the text makes sure the file was refused for that fault and not for another
// one.
TEST(GltfReaderTest, BadFilesAreRefusedNamingTheFault) {
    struct Case {
        const char* what;
        // A function rather than ready bytes, so the file is built inside the loop and a failed
        // write is reported under the case's name.
        std::function<std::string()> bytes;
        std::string message;
    } cases[] = {
        {"not a glb", [] { return std::string("just some text, not a model"); }, "not a glTF binary file"},
        {"empty", [] { return std::string(); }, "not a glTF binary file"},
        {"joint index past the skin", [] {
             Source s;
             s.model.accessors[s.model.meshes[0].primitives[0].attributes["JOINTS_0"]].count = 3;
             auto& data = s.model.buffers[0].data;
             const auto& view = s.model.bufferViews[s.model.accessors[s.model.meshes[0].primitives[0].attributes["JOINTS_0"]].bufferView];
             // The first vertex fills bytes 0 to 7, so byte 8 is the low byte of the second
             // vertex's first joint, which goes from 1 to 7.
             data[view.byteOffset + 8] = 7;  // the second vertex's first joint
             return s.Bytes();
         }, "joint index 7 past the skin's 2 joints"},
        {"accessor past its buffer", [] {
             Source s;
             // 300 pairs of floats need 2400 bytes, while the view holds the 24 bytes of three.
             s.model.accessors[s.model.meshes[0].primitives[0].attributes["TEXCOORD_0"]].count = 300;
             return s.Bytes();
         }, "TEXCOORD_0"},
        {"index past the vertices", [] {
             Source s;
             auto& data = s.model.buffers[0].data;
             // Overwrites the low byte of the first index, turning 0 into 9 where only 0 to 2
             // exist.
             data[s.model.bufferViews[s.model.accessors[s.model.meshes[0].primitives[0].indices].bufferView].byteOffset] = 9;
             return s.Bytes();
         }, "index 9 past its 3 vertices"},
        {"a child that is not there", [] {
             Source s;
             // The nodes are numbered 0 to 3, so 12 points past the list.
             s.model.nodes[2].children = {12};
             return s.Bytes();
         }, "child 12 does not exist"},
        {"a node with two parents", [] {
             Source s;
             // Tail is already a child of Hips; naming it under Skin too makes the hierarchy no
             // longer a tree.
             s.model.nodes[3].children = {2};
             return s.Bytes();
         }, "has two parents"},
        {"an image that is not PNG", [] {
             Source s;
             tinygltf::Image image;
             image.mimeType = "image/jpeg";
             // The position data stands in as the image's bytes, as the refusal is meant to come
             // from the declared type.
             image.bufferView = s.model.accessors[0].bufferView;
             s.model.images.push_back(image);
             tinygltf::Texture texture;
             texture.source = 0;
             s.model.textures.push_back(texture);
             return s.Bytes();
         }, "only PNG images are read"},
        {"a skinned mesh without weights", [] {
             Source s;
             // The node still names its skin, so the mesh counts as skinned although nothing ties
             // its vertices to joints.
             s.model.meshes[0].primitives[0].attributes.erase("JOINTS_0");
             s.model.meshes[0].primitives[0].attributes.erase("WEIGHTS_0");
             return s.Bytes();
         }, "a skinned mesh without JOINTS_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(Parse(c.bytes(), &error));
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the file name.
        EXPECT_EQ(error.rfind("test.glb: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Every cut of a good file is refused, none crashes.
    const std::string good = Source().Bytes();
    // Starts with an empty file and stops short of the whole one. As 7 is odd, the cuts fall at
    // every offset within a four-byte word, not just on aligned ends.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        std::string error;
        EXPECT_FALSE(Parse(good.substr(0, cut), &error)) << cut;
        EXPECT_FALSE(error.empty()) << cut;
    }
}

TEST(GltfReaderTest, UnreadableFileIsNamed) {
    const std::string dir = std::filesystem::temp_directory_path().string();
    // Two ways to fail: a name that is not there, made unlikely to exist by the process id, and a
    // directory, which exists but is not a file to read.
    for (const std::string& file : {dir + "/no-such-model-" + std::to_string(::getpid()) + ".glb", dir}) {
        std::string error;
        EXPECT_FALSE(platform::LoadGltfModel(file, &error));
        EXPECT_EQ(error, file + ": cannot be read");
    }
}
