// Solids for the tool templates: boxes, frusta and spheres with normals and texture coordinates.
#include "content/ToolTemplates_Shapes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"

namespace tool_shapes {

namespace {
// Generates triangle meshes from boxes, frusta and spheres and hangs them in the scene as drawn
// objects. The solid methods append to shared vertex, normal and texture coordinate arrays through
// Vertex, which bakes in the placement matrix, and offset their indices by the vertex count at
// their start, so chained calls merge into one mesh. Build hands the arrays to a mesh, and Visual
// puts that mesh and a material on an object made by Empty. RoundStamp stands apart and computes a
// texture pixel by pixel.
constexpr float kPi = 3.14159265358979f;
}

// The three arrays grow together here, so one index addresses position, normal and texture
// coordinate alike. Triangles are left to the callers.
void ShapeBuilder::Vertex(const glm::mat4& place, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    m_Vertices.push_back(glm::vec3(place * glm::vec4(p, 1.0f)));
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale, where
    // the plain matrix would tilt them. It needs an invertible `place`, so no scale axis may be 0.
    const glm::vec3 wn = glm::mat3(glm::transpose(glm::inverse(place))) * n;
    const float len = glm::length(wn);
    // A normal without a positive length falls back to up instead of being divided by zero.
    m_Normals.push_back(len > 0.0f ? wn / len : glm::vec3(0, 1, 0));
    m_Uv.push_back(uv);
}

ShapeBuilder& ShapeBuilder::Box(const glm::mat4& place, const glm::vec3& size) {
    const glm::vec3 h = size * 0.5f;
    // Each face: normal, and two axes spanning it.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    // Each face gets its own four vertices, 24 per box, because the three faces meeting at a
    // corner need different normals there.
    for (const auto& f : faces) {
        const int base = static_cast<int>(m_Vertices.size());
        const glm::vec3 n = f[0], u = f[1], v = f[2];
        const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const glm::vec2& c : corners) {
            // Maps corner values 0..1 to -1..1 along both axes, then scales per component. With
            // size (2, 4, 6), h is (1, 2, 3), and corner (0, 0) of the +X face is (1, -1, 1) * h =
            // (1, -2, 3).
            const glm::vec3 p = (n + u * (c.x * 2 - 1) + v * (c.y * 2 - 1)) * h;
            Vertex(place, p, n, c);
        }
        // In the face table u cross v equals n, so this order runs counter-clockwise seen from
        // outside. The other solids wind the same way; keep that when changing a table row or an
        // index list.
        m_Triangles.insert(m_Triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return *this;
}

ShapeBuilder& ShapeBuilder::Frustum(const glm::mat4& place, float r0, float r1, float h, int segments, bool caps) {
    segments = std::max(segments, 3);
    // The Y part of the side normal before normalizing. With r0 2, r1 1 and h 1 it is 1, so the
    // normal leans up by 45 degrees; equal radii give 0. The lower bound on h avoids a division by
    // zero.
    const float slope = (r0 - r1) / std::max(h, 1e-6f);
    const int base = static_cast<int>(m_Vertices.size());
    // One column more than segments: the last repeats the first position with u 1 instead of 0, so
    // the texture does not run backwards across the closing quad.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        const glm::vec3 n = glm::normalize(glm::vec3(c, slope, s));
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        Vertex(place, {c * r0, 0, s * r0}, n, {u, 0});
        Vertex(place, {c * r1, h, s * r1}, n, {u, 1});
    }
    for (int i = 0; i < segments; ++i) {
        // Vertices lie in bottom/top pairs: a and b are this column's, c and d the next one's.
        const int a = base + 2 * i, b = a + 1, c = a + 2, d = a + 3;
        m_Triangles.insert(m_Triangles.end(), {a, b, d, a, d, c});
    }
    if (!caps) return *this;
    for (int end = 0; end < 2; ++end) {
        const float r = end ? r1 : r0;
        // An end with radius 0 is a point and has no area to close.
        if (r <= 0.0f) continue;
        const float y = end ? h : 0.0f;
        const glm::vec3 n(0, end ? 1.0f : -1.0f, 0);
        const int centre = static_cast<int>(m_Vertices.size());
        // Caps get their own centre and rim vertices, since their normals point along Y while the
        // side's point outwards.
        Vertex(place, {0, y, 0}, n, {0.5f, 0.5f});
        for (int i = 0; i <= segments; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            Vertex(place, {std::cos(a) * r, y, std::sin(a) * r}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < segments; ++i) {
            const int p = centre + 1 + i, q = p + 1;
            // Seen from outside, the two ends run round in opposite directions, so the order of p
            // and q is swapped to keep both facing out.
            if (end)
                m_Triangles.insert(m_Triangles.end(), {centre, q, p});
            else
                m_Triangles.insert(m_Triangles.end(), {centre, p, q});
        }
    }
    return *this;
}

ShapeBuilder& ShapeBuilder::Sphere(const glm::mat4& place, float r, int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    const int base = static_cast<int>(m_Vertices.size());
    for (int j = 0; j <= rings; ++j) {
        const float phi = kPi * static_cast<float>(j) / static_cast<float>(rings);
        for (int i = 0; i <= segments; ++i) {
            const float theta = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            // The minus sign starts row 0 at the bottom pole and ends at the top, so v grows
            // upwards as it does on the frustum.
            const glm::vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
            Vertex(place, n * r, n,
                   {static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(j) / static_cast<float>(rings)});
        }
    }
    // Vertices per ring, with the seam column counted. For 16 segments it is 17, so the quad at j
    // 1, i 0 has a 17, b 18, c 34 and d 35 above base. In the pole rows all vertices coincide,
    // which leaves one triangle of each quad there without area.
    const int row = segments + 1;
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            const int a = base + j * row + i, b = a + 1, c = a + row, d = c + 1;
            m_Triangles.insert(m_Triangles.end(), {a, c, d, a, d, b});
        }
    return *this;
}

// Leaves the builder unchanged, so more solids can be added afterwards and built again.
std::shared_ptr<platform::Mesh> ShapeBuilder::Build(const std::string& name) const {
    auto mesh = std::make_shared<platform::Mesh>();
    mesh->name = name;
    mesh->SetVertices(m_Vertices);
    mesh->SetNormals(m_Normals);
    mesh->SetUV(m_Uv);
    mesh->SetTriangles(m_Triangles);
    mesh->RecalculateBounds();
    return mesh;
}

glm::mat4 Place(const glm::vec3& position, const glm::vec3& euler, const glm::vec3& scale) {
    // The product acts from right to left: a point is scaled, then turned, then moved. Without
    // rotation, scale 2 and position (5, 0, 0) take (1, 0, 0) to (7, 0, 0).
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(platform::EulerToQuat(euler)) *
           glm::scale(glm::mat4(1.0f), scale);
}

std::shared_ptr<platform::Material> MakeMaterial(const std::string& name, const std::string& shader, const glm::vec4& color) {
    auto material = std::make_shared<platform::Material>(platform::Shader::Find(shader));
    material->name = name;
    material->SetColor("_Color", color);
    material->SetFloat("_Fade", 1.0f);
    return material;
}

platform::GameObject* Empty(platform::Transform* parent, const std::string& name, const glm::vec3& position,
                            const glm::vec3& euler, const glm::vec3& scale) {
    platform::GameObject* object = platform::GameObject::Create(name);
    platform::Transform& t = object->transform();
    if (parent) t.SetParent(parent, false);
    // The local pose is written after parenting, so these values hold whatever the parenting did
    // to the transform.
    t.SetLocalPosition(position);
    t.SetLocalEulerAngles(euler);
    t.SetLocalScale(scale);
    return object;
}

platform::GameObject* Visual(platform::Transform* parent, const std::string& name, std::shared_ptr<platform::Mesh> mesh,
                             std::shared_ptr<platform::Material> material, const glm::vec3& position,
                             const glm::vec3& euler, const glm::vec3& scale) {
    platform::GameObject* object = Empty(parent, name, position, euler, scale);
    object->AddComponent<platform::MeshFilter>()->SetSharedMesh(std::move(mesh));
    object->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(std::move(material));
    return object;
}

std::shared_ptr<platform::Texture2D> RoundStamp(int size) {
    auto stamp = std::make_shared<platform::Texture2D>(size, size, platform::TextureFormat::RGBA32, false);
    stamp->name = "RoundStamp";
    const float c = 0.5f * static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel's centre from the middle, as a fraction of the radius. The
            // half-pixel offset keeps the stamp symmetric for even sizes.
            const float r = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c) / c;
            // The outer fifth of the radius is the ramp: r 0.8 gives 1, r 0.9 gives 0.5, and r 1
            // or more, as in the corners, clamps to 0.
            const float a = std::clamp((1.0f - r) / 0.2f, 0.0f, 1.0f);
            stamp->SetPixel(x, y, {1.0f, 1.0f, 1.0f, a});
        }
    stamp->Apply();
    return stamp;
}

}  // namespace tool_shapes
