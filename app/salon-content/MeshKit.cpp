// Parametric surfaces into meshes.
#include "app/salon-content/MeshKit.h"

#include <algorithm>
#include <cmath>

namespace meshkit {

// Turns parametric surfaces into skinned triangle meshes. Grid samples a surface function, works
// out normals from its slopes and appends vertices and triangles to a MeshData, using the indices
// AddVertex returns, so several grids can share one mesh. Bone and Blend make the weights a grid's
// weight function can return. MeshData::Build finally copies the gathered lists into an engine
// mesh, one submesh per slot.
platform::BoneWeight Bone(int bone) {
    platform::BoneWeight w;
    w.boneIndex0 = bone;
    w.weight0 = 1.0f;
    return w;
}

platform::BoneWeight Blend(int a, int b, float towardB) {
    towardB = std::clamp(towardB, 0.0f, 1.0f);
    // At either end, or when both bones are the same, one full weight is stored rather than a zero
    // weight or a bone listed twice. Blend(3, 4, 0.25) gives 0.75 to bone 3 and 0.25 to bone 4.
    if (towardB <= 0.0f || a == b) return Bone(a);
    if (towardB >= 1.0f) return Bone(b);
    platform::BoneWeight w;
    w.boneIndex0 = a;
    w.weight0 = 1.0f - towardB;
    w.boneIndex1 = b;
    w.weight1 = towardB;
    return w;
}

float Smooth(float edge0, float edge1, float x) {
    // Edges in falling order give a falling ramp; they must differ, since their distance is the
    // divisor. Smooth(0, 2, 0.5) has t = 0.25 and returns about 0.156.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

int MeshData::AddVertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv,
                        const platform::BoneWeight& weight) {
    // The four lists grow together, so one index addresses a vertex in all of them.
    m_Positions.push_back(position);
    m_Normals.push_back(normal);
    m_Uv.push_back(uv);
    m_Weights.push_back(weight);
    return static_cast<int>(m_Positions.size()) - 1;
}

void MeshData::AddTriangle(int a, int b, int c, int slot) {
    // Slots appear on demand: using slot 2 first leaves 0 and 1 empty but present, so slot numbers
    // still match submesh numbers.
    if (static_cast<int>(m_Slots.size()) <= slot) m_Slots.resize(static_cast<size_t>(slot) + 1);
    m_Slots[static_cast<size_t>(slot)].insert(m_Slots[static_cast<size_t>(slot)].end(), {a, b, c});
}

int MeshData::triangleCount() const {
    size_t n = 0;
    for (const auto& s : m_Slots) n += s.size() / 3;
    return static_cast<int>(n);
}

std::shared_ptr<platform::Mesh> MeshData::Build(const std::string& name, bool skinned) const {
    auto mesh = std::make_shared<platform::Mesh>();
    mesh->name = name;
    mesh->SetVertices(m_Positions);
    mesh->SetNormals(m_Normals);
    mesh->SetUV(m_Uv);
    // A mesh without triangles still gets one submesh.
    mesh->SetSubMeshCount(static_cast<int>(std::max<size_t>(1, m_Slots.size())));
    for (size_t s = 0; s < m_Slots.size(); ++s) mesh->SetTriangles(m_Slots[s], static_cast<int>(s));
    if (skinned) mesh->SetBoneWeights(m_Weights);
    return mesh;
}

void Grid(MeshData& mesh, int columns, int rows, const SurfaceFn& surface, const UvFn& uv, const WeightFn& weight,
          const PointFn& inside, bool flip, int slot) {
    constexpr float h = 1e-3f;
    if (inside) {
        // The orientation of dP/ds x dP/dt at an inner sample decides for the whole grid.
        const float s = 0.5f + 0.5f / static_cast<float>(columns), t = 0.5f + 0.5f / static_cast<float>(rows);
        const glm::vec3 n = glm::cross(surface(s + h, t) - surface(s - h, t), surface(s, t + h) - surface(s, t - h));
        // This toggles the caller's flip rather than setting it, so passing true together with
        // `inside` turns the faces inward.
        if (glm::dot(n, surface(s, t) - inside(s, t)) < 0.0f) flip = !flip;
    }
    // One more vertex than cells each way: 8 x 4 cells take 45 vertices and 64 triangles. The
    // indices are stored because the mesh may already hold other vertices.
    std::vector<int> index(static_cast<size_t>((columns + 1) * (rows + 1)));
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= columns; ++i) {
            const float s = static_cast<float>(i) / static_cast<float>(columns);
            const float t = static_cast<float>(j) / static_cast<float>(rows);
            const glm::vec3 p = surface(s, t);
            // Central differences, pulled inside the domain at its edges; at a pole (a degenerate
            // row) the neighbouring row gives the direction.
            const float s0 = std::max(0.0f, s - h), s1 = std::min(1.0f, s + h);
            float t0 = std::max(0.0f, t - h), t1 = std::min(1.0f, t + h);
            glm::vec3 ds = surface(s1, t) - surface(s0, t);
            if (glm::dot(ds, ds) < 1e-14f) {
                // Steps 0.02 inward, from t = 0 to 0.02 or from 1 to 0.98, where the row has some
                // width again. Only ds is replaced; dt is still measured at the pole.
                const float tt = t < 0.5f ? std::min(1.0f, t + 0.02f) : std::max(0.0f, t - 0.02f);
                ds = surface(s1, tt) - surface(s0, tt);
            }
            const glm::vec3 dt = surface(s, t1) - surface(s, t0);
            glm::vec3 n = glm::cross(ds, dt);
            const float len = glm::length(n);
            // If the slopes still span no area, an upward normal avoids dividing by zero.
            n = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
            if (flip) n = -n;
            index[static_cast<size_t>(j * (columns + 1) + i)] = mesh.AddVertex(p, n, uv(s, t), weight(p, s, t));
        }
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            // a, b, c, d run round the cell and both triangles share the diagonal a-c. In an empty
            // mesh with 8 columns the first cell is 0, 1, 10, 9.
            const int a = index[static_cast<size_t>(j * (columns + 1) + i)];
            const int b = index[static_cast<size_t>(j * (columns + 1) + i + 1)];
            const int c = index[static_cast<size_t>((j + 1) * (columns + 1) + i + 1)];
            const int d = index[static_cast<size_t>((j + 1) * (columns + 1) + i)];
            // Swapping the last two corners reverses the winding, in step with the normal negated
            // above.
            if (flip) {
                mesh.AddTriangle(a, c, b, slot);
                mesh.AddTriangle(a, d, c, slot);
            } else {
                mesh.AddTriangle(a, b, c, slot);
                mesh.AddTriangle(a, c, d, slot);
            }
        }
    }
}

Frame Frame::Along(const glm::vec3& direction, const glm::vec3& up) {
    Frame f;
    f.z = glm::normalize(direction);
    // `up` only picks the side and must not be parallel to the direction. The last cross product
    // is of two perpendicular unit vectors, so y needs no normalising.
    f.x = glm::normalize(glm::cross(up, f.z));
    f.y = glm::cross(f.z, f.x);
    return f;
}

}  // namespace meshkit
