// Nearest points on a mesh's surface, with the texture coordinate there.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform {

class Mesh;

struct SurfacePoint {
    glm::vec3 point{0};        // world position on the surface
    glm::vec3 barycentric{0};  // weights of the triangle's three corners
    glm::vec2 uv{0};           // first texture coordinate interpolated there
    int triangleIndex = -1;    // index into the mesh's triangles() / 3
    float distance = 0;        // world distance from the query point
};

// The point of `mesh` (placed in the world by `toWorld`) nearest to `worldPoint`. False when the
// mesh has no triangles or no texture coordinates.
bool FindNearestSurfacePoint(const Mesh& mesh, const glm::mat4& toWorld, glm::vec3 worldPoint, SurfacePoint* out);

// The point of triangle (a, b, c) nearest to p, as barycentric weights of a, b and c.
glm::vec3 ClosestPointOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c);

}  // namespace platform
