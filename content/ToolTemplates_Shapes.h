// The simple solids the tool templates are built from (boxes, frusta, spheres), merged into meshes,
// and the helpers that hang a drawn part or an empty under a parent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {
class GameObject;
class Material;
class Mesh;
class Texture2D;
class Transform;
}  // namespace platform

namespace tool_shapes {

// Collects solids, each placed by a matrix, into one mesh (one sub-mesh).
class ShapeBuilder {
public:
    // A box of `size` centred on the origin.
    ShapeBuilder& Box(const glm::mat4& place, const glm::vec3& size);
    // A frustum along +Y from radius r0 at y 0 to r1 at y h; caps close the ends (a radius of 0 is a
    // point). A cone is a frustum with one radius 0, a cylinder one with equal radii.
    ShapeBuilder& Frustum(const glm::mat4& place, float r0, float r1, float h, int segments = 16, bool caps = true);
    ShapeBuilder& Sphere(const glm::mat4& place, float r, int rings = 8, int segments = 16);
    std::shared_ptr<platform::Mesh> Build(const std::string& name) const;

private:
    void Vertex(const glm::mat4& place, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv);
    std::vector<glm::vec3> m_Vertices, m_Normals;
    std::vector<glm::vec2> m_Uv;
    std::vector<int> m_Triangles;
};

// Placement matrices: translate, then rotate by Euler degrees (the engine's order), then scale.
glm::mat4 Place(const glm::vec3& position, const glm::vec3& euler = glm::vec3(0.0f), const glm::vec3& scale = glm::vec3(1.0f));

// A material of the named shader with "_Color" (and "_Fade" 1 for the faded ones). The shader is
// looked up by name; without it (no renderer content registered) the material still holds the values.
std::shared_ptr<platform::Material> MakeMaterial(const std::string& name, const std::string& shader, const glm::vec4& color);

// An empty child of `parent` (null: a root object) at a local pose.
platform::GameObject* Empty(platform::Transform* parent, const std::string& name, const glm::vec3& position = glm::vec3(0.0f),
                            const glm::vec3& euler = glm::vec3(0.0f), const glm::vec3& scale = glm::vec3(1.0f));
// A drawn child: MeshFilter and MeshRenderer with one material.
platform::GameObject* Visual(platform::Transform* parent, const std::string& name, std::shared_ptr<platform::Mesh> mesh,
                             std::shared_ptr<platform::Material> material, const glm::vec3& position = glm::vec3(0.0f),
                             const glm::vec3& euler = glm::vec3(0.0f), const glm::vec3& scale = glm::vec3(1.0f));

// A round brush stamp: full weight inside 80 % of its radius, falling to nothing at the rim.
std::shared_ptr<platform::Texture2D> RoundStamp(int size = 32);

}  // namespace tool_shapes
