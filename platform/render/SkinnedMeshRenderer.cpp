// Skinning on the CPU: linear blend of up to four bones per vertex.
#include "platform/render/SkinnedMeshRenderer.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace platform {

// Deforms the shared mesh on the CPU from the current bone transforms. SkinMatrices gives one
// matrix per bone, BakeWith blends them per vertex into an output mesh, and CurrentMesh keeps that
// mesh and bakes again only when the matrices or the source mesh differ from the last bake.
// BakeMesh runs the same steps into a caller's mesh without that cache. Setting a mesh or bones
// therefore needs no explicit invalidation: the next CurrentMesh call notices the difference.
void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) { m_Mesh = std::move(mesh); }

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> out(m_Bones.size(), nullptr);
    for (size_t i = 0; i < m_Bones.size(); ++i) {
        // The stored pointer cannot show that its object is gone, so the Ref beside it is tested
        // first; a dead bone leaves null at its index and the later bones keep theirs.
        if (m_BoneObjects[i]) out[i] = m_Bones[i];
    }
    return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    // Both lists must stay the same length and order, since they are read with one index.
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

std::vector<glm::mat4> SkinnedMeshRenderer::SkinMatrices() const {
    // A missing bone (or bind pose) keeps its vertices at the bind position: identity, since the
    // mesh's own space is where it sat at bind time.
    std::vector<glm::mat4> skin(m_Bones.size(), glm::mat4(1.0f));
    if (!m_Mesh) return skin;
    // Read from right to left, each product takes a vertex from bind space to the bone, then to
    // the world, then into this renderer's space. Drawing applies the renderer's own transform
    // afterwards, so it must be taken out here.
    const glm::mat4 worldToSelf = transform().worldToLocalMatrix();
    const auto& bindposes = m_Mesh->bindposes();
    for (size_t i = 0; i < m_Bones.size() && i < bindposes.size(); ++i) {
        if (m_Bones[i] && m_BoneObjects[i]) skin[i] = worldToSelf * m_Bones[i]->localToWorldMatrix() * bindposes[i];
    }
    return skin;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const { BakeWith(SkinMatrices(), out); }

void SkinnedMeshRenderer::BakeWith(const std::vector<glm::mat4>& skinMatrices, Mesh& out) const {
    if (!m_Mesh) {
        out.Clear();
        return;
    }
    const Mesh& src = *m_Mesh;
    const size_t boneCount = skinMatrices.size();

    // The three rows of each affine matrix, for the blend below.
    struct Affine {
        glm::vec4 row[3];
    };
    std::vector<Affine> skin(boneCount);
    for (size_t i = 0; i < boneCount; ++i) {
        const glm::mat4& m = skinMatrices[i];
        skin[i] = Affine{{glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]), glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]),
                          glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2])}};
    }

    const auto& vertices = src.vertices();
    const auto& normals = src.normals();
    const auto& weights = src.boneWeights();
    const size_t n = vertices.size();
    // Starting from copies of the bind pose lets the loop skip a vertex and still leave valid data
    // for it.
    std::vector<glm::vec3> positions(vertices);
    std::vector<glm::vec3> bakedNormals(normals);
    const bool hasNormals = !bakedNormals.empty();
    const bool skinned = !weights.empty() && boneCount > 0;
    for (size_t v = 0; skinned && v < n; ++v) {
        const BoneWeight& w = weights[v];
        const int idx[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
        const float wt[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
        glm::vec4 r0(0), r1(0), r2(0);
        float total = 0;
        for (int k = 0; k < 4; ++k) {
            // An index outside the bone list adds nothing to the total, so the normalisation below
            // spreads its share over the other bones. A destroyed bone is different: its index is
            // valid and its identity matrix takes part with full weight.
            if (wt[k] == 0 || idx[k] < 0 || static_cast<size_t>(idx[k]) >= boneCount) continue;
            const Affine& b = skin[static_cast<size_t>(idx[k])];
            r0 += b.row[0] * wt[k];
            r1 += b.row[1] * wt[k];
            r2 += b.row[2] * wt[k];
            total += wt[k];
        }
        if (total <= 0) continue;  // no live bone: the bind position
        // Weights that do not sum to 1 are normalised (bounded by rounding: 4 floats near 1).
        if (std::fabs(total - 1.0f) > 1e-5f) {
            // With weights 0.6 and 0.2 the total is 0.8, so the blended rows are scaled by 1.25.
            const float scale = 1.0f / total;
            r0 *= scale;
            r1 *= scale;
            r2 *= scale;
        }
        const glm::vec4 p(vertices[v], 1.0f);
        positions[v] = {glm::dot(r0, p), glm::dot(r1, p), glm::dot(r2, p)};
        if (hasNormals) {
            // A w of 0 leaves translation out, as a normal is a direction. Blending and scale
            // change its length, hence the normalisation; a result of zero length keeps the bind
            // normal.
            const glm::vec4 q(normals[v], 0.0f);
            const glm::vec3 nn{glm::dot(r0, q), glm::dot(r1, q), glm::dot(r2, q)};
            const float len2 = glm::dot(nn, nn);
            if (len2 > 0) bakedNormals[v] = nn * (1.0f / std::sqrt(len2));
        }
    }

    // Compared before the output is written, because SetVertices would make the vertex counts
    // agree whatever the mesh held before.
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
    std::vector<glm::mat4> skin = SkinMatrices();
    // The matrices are compared exactly, so the slightest movement of a bone relative to the
    // renderer causes a new bake. The version catches edits made inside the same mesh object,
    // which the pointer alone would miss.
    if (m_Baked && m_BakedSource == m_Mesh.get() && m_BakedVersion == m_Mesh->version() && skin == m_BakedSkin) {
        return m_Baked;
    }
    if (!m_Baked) m_Baked = std::make_shared<Mesh>();
    // Bakes into the existing object, so meshes handed out earlier change with it.
    BakeWith(skin, *m_Baked);
    m_BakedSkin = std::move(skin);
    m_BakedSource = m_Mesh.get();
    m_BakedVersion = m_Mesh->version();
    return m_Baked;
}

Bounds SkinnedMeshRenderer::bounds() {
    std::shared_ptr<const Mesh> mesh = CurrentMesh();
    if (!mesh) return Bounds(transform().position(), glm::vec3(0));
    return TransformBounds(mesh->bounds(), transform().localToWorldMatrix());
}

}  // namespace platform
