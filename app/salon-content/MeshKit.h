// Building blocks of the generated models: parametric surfaces (grids, tubes, ellipsoids) with
// texture coordinates, analytic normals and bone weights, gathered into engine meshes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"

namespace meshkit {

// Up to two bones per vertex is all the generated parts need.
platform::BoneWeight Bone(int bone);
platform::BoneWeight Blend(int a, int b, float towardB);
// A smooth 0..1 ramp between edge0 and edge1.
float Smooth(float edge0, float edge1, float x);

// A mesh in the making: one vertex list, triangles per material slot.
class MeshData {
public:
    int AddVertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv,
                  const platform::BoneWeight& weight = {});
    void AddTriangle(int a, int b, int c, int slot = 0);
    int vertexCount() const { return static_cast<int>(m_Positions.size()); }
    int triangleCount() const;
    // An engine mesh (bone weights kept only when `skinned`); bind poses are the caller's.
    std::shared_ptr<platform::Mesh> Build(const std::string& name, bool skinned) const;

private:
    std::vector<glm::vec3> m_Positions, m_Normals;
    std::vector<glm::vec2> m_Uv;
    std::vector<platform::BoneWeight> m_Weights;
    std::vector<std::vector<int>> m_Slots;
};

using SurfaceFn = std::function<glm::vec3(float s, float t)>;
using UvFn = std::function<glm::vec2(float s, float t)>;
using WeightFn = std::function<platform::BoneWeight(const glm::vec3& position, float s, float t)>;

using PointFn = std::function<glm::vec3(float s, float t)>;

// A (columns x rows) grid over s, t in [0, 1], with its own vertices (so seams and poles keep the
// texture coordinates they are given). Triangles and normals face away from `inside` (a point
// inside the surface near (s, t)), or along dP/ds x dP/dt without it; `flip` turns them over
// (an open sheet seen from its other side). Normals come from the surface's derivatives, so they
// stay smooth across seams.
void Grid(MeshData& mesh, int columns, int rows, const SurfaceFn& surface, const UvFn& uv, const WeightFn& weight,
          const PointFn& inside = nullptr, bool flip = false, int slot = 0);

// A rectangle region of a texture, for mapping a grid's (s, t) onto it.
struct UvRect {
    float u0, v0, u1, v1;
    glm::vec2 At(float s, float t) const { return {u0 + (u1 - u0) * s, v0 + (v1 - v0) * t}; }
};

// An orthonormal frame from a direction and a second, roughly perpendicular, direction.
struct Frame {
    glm::vec3 x, y, z;  // z along the first direction
    static Frame Along(const glm::vec3& direction, const glm::vec3& up);
    glm::vec3 operator()(const glm::vec3& local) const { return x * local.x + y * local.y + z * local.z; }
};

}  // namespace meshkit
