// Draws a mesh deformed by bones (Transforms), and bakes the current pose into a mesh.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/Renderer.h"

namespace platform {

class Transform;

// Bone i of the mesh's bone weights is bones()[i]; its bind pose is sharedMesh()->bindposes()[i].
// A bone whose object was destroyed reads as null and deforms nothing (its weight falls to the
// renderer's own transform, so the vertex stays at its bind position).
class SkinnedMeshRenderer : public Renderer {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return m_Mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

    std::vector<Transform*> bones() const;
    void SetBones(const std::vector<Transform*>& bones);
    Transform* rootBone() const;
    void SetRootBone(Transform* bone);

    // Writes the current pose into `mesh`: skinned positions and normals in this renderer's own
    // transform space (scale included, as the renderer's transform draws them), with the shared
    // mesh's uv, triangles and sub-meshes. Reuses `mesh`'s storage; bounds are recomputed.
    void BakeMesh(Mesh& mesh) const;

    // The current pose, baked into a mesh this renderer reuses (so a pointer held from an earlier
    // call sees the new pose). The bake is skipped when neither the bones, the renderer's transform
    // nor the shared mesh changed since the last call.
    std::shared_ptr<const Mesh> CurrentMesh() override;
    Bounds bounds() override;

private:
    std::shared_ptr<Mesh> m_Mesh;
    std::vector<Ref<GameObject>> m_BoneObjects;
    std::vector<Transform*> m_Bones;
    Ref<GameObject> m_RootObject;
    Transform* m_Root = nullptr;
    // Per bone: bind space to this renderer's space for the current pose.
    std::vector<glm::mat4> SkinMatrices() const;
    void BakeWith(const std::vector<glm::mat4>& skin, Mesh& out) const;

    std::shared_ptr<Mesh> m_Baked;
    std::vector<glm::mat4> m_BakedSkin;
    const Mesh* m_BakedSource = nullptr;
    uint64_t m_BakedVersion = 0;
};

}  // namespace platform
