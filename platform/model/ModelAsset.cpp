// Lookups in a model, its clips for a given animator, and instantiation into scene objects.
#include "platform/model/ModelAsset.h"

#include "platform/anim/HumanBodyBones.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace platform {

int ModelAsset::FindNode(std::string_view name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// The result points into `animations`, so it stays valid only while that vector is neither changed
// nor destroyed. A missing name gives null.
const ModelAnimation* ModelAsset::FindAnimation(std::string_view name) const {
    for (const ModelAnimation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Climbs the parent links from `node` until it meets `ancestor` or passes a root, whose parent is
// -1. A negative `node` is below nothing, so the answer is false.
bool ModelAsset::IsBelow(int node, int ancestor) const {
    // Bounded by the node count, so a malformed parent chain cannot loop.
    for (size_t steps = 0; node >= 0 && steps <= nodes.size(); ++steps) {
        // Tested before stepping up, so a node counts as below itself; MakeClip needs this to keep
        // the channels of the animator's own node.
        if (node == ancestor) return true;
        node = nodes[static_cast<size_t>(node)].parent;
    }
    return false;
}

// Collects names on the way up and puts each in front. With Root above Hips above Leg, the path
// from Root to Leg grows from "Leg" to "Hips/Leg" and stops at Root. If `ancestor` is not above
// `node`, the climb runs to the root and gives the full path, so MakeClip asks IsBelow first.
std::string ModelAsset::PathFrom(int ancestor, int node) const {
    std::string path;
    for (size_t steps = 0; node >= 0 && node != ancestor && steps <= nodes.size(); ++steps) {
        const std::string& name = nodes[static_cast<size_t>(node)].name;
        path = path.empty() ? name : name + "/" + path;
        node = nodes[static_cast<size_t>(node)].parent;
    }
    return path;
}

std::shared_ptr<AnimationClip> ModelAsset::MakeClip(const ModelAnimation& animation, int animatorNode) const {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = animation.name;
    clip->length = animation.length;
    for (const ModelAnimation::Channel& channel : animation.channels) {
        if (channel.node < 0 || !IsBelow(channel.node, animatorNode)) continue;
        BoneTrack track;
        const std::string& name = nodes[static_cast<size_t>(channel.node)].name;
        // The animator's own node is never matched to a bone, even if its name would parse as one.
        // It falls through to a path track whose path is empty.
        if (channel.node != animatorNode) track.bone = ParseHumanBone(name);
        if (!track.bone) track.path = PathFrom(animatorNode, channel.node);
        track.position = channel.position;
        track.rotation = channel.rotation;
        track.scale = channel.scale;
        clip->tracks.push_back(std::move(track));
    }
    clip->SortKeys();
    return clip;
}

// An index outside `materials`, such as the -1 of a sub-mesh without a material, gives null.
std::shared_ptr<Material> ModelAsset::MakeMaterial(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= materials.size()) return nullptr;
    const ModelMaterial& m = materials[static_cast<size_t>(index)];
    auto material = std::make_shared<Material>(Shader::Find(m.shader.empty() ? "Game/Standard" : m.shader));
    material->name = m.name;
    // With no texture, or an index past the end, the main texture is left unset and only the
    // colour applies.
    if (m.texture >= 0 && static_cast<size_t>(m.texture) < textures.size())
        material->SetMainTexture(textures[static_cast<size_t>(m.texture)]);
    material->SetColor(m.color);
    material->doubleSided = m.doubleSided;
    return material;
}

GameObject* ModelAsset::Instantiate(std::vector<GameObject*>* out) const {
    // Indexed by node, not by creation order. Nodes that cannot be reached from `roots` get no
    // object, so their entries stay null, also in `out`.
    std::vector<GameObject*> objects(nodes.size(), nullptr);
    // Parents come before children in the walk below, whatever the file's node order.
    std::vector<int> order;
    order.reserve(nodes.size());
    for (int root : roots) order.push_back(root);
    // A breadth-first walk that appends to the list it is reading, hence the index instead of an
    // iterator, which push_back could invalidate. With root 2 and its children 0 and 1, `order`
    // becomes 2, 0, 1.
    for (size_t i = 0; i < order.size(); ++i)
        for (int child : nodes[static_cast<size_t>(order[i])].children) order.push_back(child);

    GameObject* holder = nullptr;
    // Exactly one root stands for the model itself; several roots, or none, need an extra object
    // to return.
    if (roots.size() != 1) holder = GameObject::Create(name.empty() ? "Model" : name);
    for (int index : order) {
        const ModelNode& node = nodes[static_cast<size_t>(index)];
        GameObject* object = GameObject::Create(node.name);
        // The parent's entry is already filled because `order` puts parents first.
        Transform* parent = node.parent >= 0 ? &objects[static_cast<size_t>(node.parent)]->transform()
                            : holder        ? &holder->transform()
                                            : nullptr;
        // Attached before the pose is written, so the node's stored local values are the ones that
        // remain.
        if (parent) object->transform().SetParent(parent, false);
        object->transform().SetLocalPosition(node.position);
        object->transform().SetLocalRotation(node.rotation);
        object->transform().SetLocalScale(node.scale);
        objects[static_cast<size_t>(index)] = object;
    }

    // Renderers once every object exists, so that skins can bind joints anywhere in the tree.
    for (int index : order) {
        const ModelNode& node = nodes[static_cast<size_t>(index)];
        if (node.mesh < 0) continue;
        const ModelMesh& mesh = meshes[static_cast<size_t>(node.mesh)];
        std::vector<std::shared_ptr<Material>> slots;
        // A null material still takes its slot, which keeps slot numbers equal to sub-mesh
        // numbers.
        for (int m : mesh.materials) slots.push_back(MakeMaterial(m));
        GameObject* object = objects[static_cast<size_t>(index)];
        if (node.skin >= 0) {
            const ModelSkin& skin = skins[static_cast<size_t>(node.skin)];
            std::vector<Transform*> bones;
            bones.reserve(skin.joints.size());
            // The joint order must be kept, since bone weights refer to joints by their position
            // in this list.
            for (int joint : skin.joints) bones.push_back(&objects[static_cast<size_t>(joint)]->transform());
            auto* renderer = object->AddComponent<SkinnedMeshRenderer>();
            renderer->SetSharedMesh(mesh.mesh);
            renderer->SetBones(bones);
            if (!bones.empty()) renderer->SetRootBone(bones.front());
            renderer->SetSharedMaterials(std::move(slots));
        } else {
            object->AddComponent<MeshFilter>()->SetSharedMesh(mesh.mesh);
            object->AddComponent<MeshRenderer>()->SetSharedMaterials(std::move(slots));
        }
    }
    if (out) *out = objects;
    return holder ? holder : (roots.empty() ? nullptr : objects[static_cast<size_t>(roots.front())]);
}

}  // namespace platform
