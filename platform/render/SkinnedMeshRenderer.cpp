// Skinning on the CPU: linear blend of up to four bones per vertex.
#include "platform/render/SkinnedMeshRenderer.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace platform {

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) { m_Mesh = std::move(mesh); }

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> out(m_Bones.size(), nullptr);
    for (size_t i = 0; i < m_Bones.size(); ++i) {
        if (m_BoneObjects[i]) out[i] = m_Bones[i];
    }
    return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    m_Bones = bones;
    m_BoneObjects.clear();
    m_BoneObjects.reserve(bones.size());
    for (Transform* bone : bones) m_BoneObjects.emplace_back(bone ? &bone->gameObject() : nullptr);
}

Transform* SkinnedMeshRenderer::rootBone() const { return m_RootObject ? m_Root : nullptr; }

void SkinnedMeshRenderer::SetRootBone(Transform* bone) {
    m_Root = bone;
    m_RootObject = Ref<GameObject>(bone ? &bone->gameObject() : nullptr);
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    if (!m_Mesh) {
        out.Clear();
        return;
    }
    const Mesh& src = *m_Mesh;
    const glm::mat4 worldToSelf = transform().worldToLocalMatrix();
    const auto& bindposes = src.bindposes();
    const size_t boneCount = m_Bones.size();

    // Per bone: bind space -> renderer space. A missing bone (or bind pose) keeps its vertices at
    // the bind position: the bind pose's inverse is where the mesh sat at bind time.
    std::vector<glm::mat4> skin(boneCount, glm::mat4(1.0f));
    for (size_t i = 0; i < boneCount; ++i) {
        if (i >= bindposes.size()) continue;
        if (m_Bones[i] && m_BoneObjects[i]) skin[i] = worldToSelf * m_Bones[i]->localToWorldMatrix() * bindposes[i];
    }

    const auto& vertices = src.vertices();
    const auto& normals = src.normals();
    const auto& weights = src.boneWeights();
    const size_t n = vertices.size();
    std::vector<glm::vec3> positions(n);
    std::vector<glm::vec3> bakedNormals(normals.empty() ? 0 : n);
    const bool skinned = !weights.empty() && boneCount > 0;
    auto boneMatrix = [&](int index) -> const glm::mat4* {
        return index >= 0 && static_cast<size_t>(index) < boneCount ? &skin[static_cast<size_t>(index)] : nullptr;
    };
    for (size_t v = 0; v < n; ++v) {
        if (!skinned) {
            positions[v] = vertices[v];
            if (!bakedNormals.empty()) bakedNormals[v] = normals[v];
            continue;
        }
        const BoneWeight& w = weights[v];
        glm::mat4 m(0.0f);
        float total = 0;
        const int idx[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
        const float wt[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
        for (int k = 0; k < 4; ++k) {
            if (wt[k] == 0) continue;
            if (const glm::mat4* b = boneMatrix(idx[k])) {
                m += *b * wt[k];
                total += wt[k];
            }
        }
        if (total <= 0) {
            positions[v] = vertices[v];
            if (!bakedNormals.empty()) bakedNormals[v] = normals[v];
            continue;
        }
        if (total != 1.0f) m *= 1.0f / total;
        positions[v] = glm::vec3(m * glm::vec4(vertices[v], 1));
        if (!bakedNormals.empty()) {
            glm::vec3 nn = glm::mat3(m) * normals[v];
            float len = glm::length(nn);
            bakedNormals[v] = len > 0 ? nn / len : normals[v];
        }
    }

    const bool sameTopology = out.vertexCount() == static_cast<int>(n) && out.subMeshCount() == src.subMeshCount() &&
                              out.triangles() == src.triangles() && out.uv() == src.uv();
    out.name = src.name;
    out.SetVertices(std::move(positions));
    out.SetNormals(std::move(bakedNormals));
    // The topology rarely changes between bakes; copying it again every time would double the cost.
    if (!sameTopology) {
        out.SetUV(src.uv());
        out.SetSubMeshCount(src.subMeshCount());
        for (int s = 0; s < src.subMeshCount(); ++s) out.SetTriangles(src.GetTriangles(s), s);
    }
}

std::shared_ptr<const Mesh> SkinnedMeshRenderer::CurrentMesh() {
    if (!m_Mesh) return nullptr;
    if (!m_Baked) m_Baked = std::make_shared<Mesh>();
    BakeMesh(*m_Baked);
    return m_Baked;
}

Bounds SkinnedMeshRenderer::bounds() {
    std::shared_ptr<const Mesh> mesh = CurrentMesh();
    if (!mesh) return Bounds(transform().position(), glm::vec3(0));
    return TransformBounds(mesh->bounds(), transform().localToWorldMatrix());
}

}  // namespace platform
