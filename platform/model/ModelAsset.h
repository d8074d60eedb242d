// Models read from glTF binary files: the node tree, meshes with their skins, materials, textures and
// animations, kept as an asset that builds fresh object trees. Start here.
//
// Everything is in the engine's space (right = +X, up = +Y, forward = +Z; see GltfAxes.h for the
// conversion from the file), texture rows bottom first and texture coordinates with v = 0 at the
// bottom, as platform::Texture2D has them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture2D.h"
#include "platform/resources/Asset.h"

namespace platform {

class GameObject;
class Material;

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    int mesh = -1;  // index into ModelAsset::meshes
    int skin = -1;  // index into ModelAsset::skins (a skinned mesh)
};

// A mesh with one sub-mesh per material slot. A skinned mesh carries bone weights whose indices are
// positions in its skin's joint list, and one bind pose per joint.
struct ModelMesh {
    std::shared_ptr<Mesh> mesh;
    std::vector<int> materials;  // per sub-mesh: index into ModelAsset::materials, -1 for none
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;  // node indices, in the order the bone weights count them
};

// What a material is made of; every instantiation makes its own platform::Material from it.
struct ModelMaterial {
    std::string name;
    std::string shader;   // shader name looked up when instantiating ("Game/Standard" when empty)
    int texture = -1;     // "_MainTex": index into ModelAsset::textures
    glm::vec4 color{1.0f};  // "_Color"
    // Both sides drawn. Files leave it out when false; made-up materials keep both sides until told.
    bool doubleSided = true;
};

// One animation: keyed local position, rotation and scale per node.
struct ModelAnimation {
    struct Channel {
        int node = -1;
        std::vector<VectorKey> position;
        std::vector<RotationKey> rotation;
        std::vector<VectorKey> scale;
    };
    std::string name;
    float length = 0.0f;  // the last key time
    std::vector<Channel> channels;
};

class ModelAsset : public Asset {
public:
    std::string file;  // where it was read from, for messages
    std::vector<ModelNode> nodes;
    std::vector<int> roots;  // nodes of the scene without a parent, in file order
    std::vector<ModelMesh> meshes;
    std::vector<ModelSkin> skins;
    std::vector<ModelMaterial> materials;
    std::vector<std::shared_ptr<Texture2D>> textures;
    std::vector<ModelAnimation> animations;

    // The first node (in file order) of that name, or -1.
    int FindNode(std::string_view name) const;
    const ModelAnimation* FindAnimation(std::string_view name) const;
    // Whether `node` is `ancestor` or lies below it.
    bool IsBelow(int node, int ancestor) const;
    // The '/'-separated names from `ancestor` (excluded) down to `node`; "" for the ancestor itself.
    std::string PathFrom(int ancestor, int node) const;

    // The clip an animator on node `animatorNode` plays for `animation`: a channel of a node below
    // it that is named after a humanoid bone becomes a bone track, of any other node below it (or
    // the node itself) a path track; channels of nodes elsewhere are left out, since that animator
    // could not reach them.
    std::shared_ptr<AnimationClip> MakeClip(const ModelAnimation& animation, int animatorNode) const;

    // A fresh object tree in the active scene, one object per node with its name and local pose. A
    // node with a skinned mesh gets a SkinnedMeshRenderer bound to its joints' objects, one with a
    // plain mesh a MeshFilter and MeshRenderer; each renderer gets materials of its own. Meshes and
    // textures are shared with the asset (treat them as read-only). Returns the root node's object
    // (an object named after the asset holds several roots). `objects`, when given, receives the
    // object of each node by node index.
    GameObject* Instantiate(std::vector<GameObject*>* objects = nullptr) const;

    // The platform material for a ModelMaterial (shader looked up by name, "_MainTex", "_Color").
    std::shared_ptr<Material> MakeMaterial(int material) const;
};

}  // namespace platform
