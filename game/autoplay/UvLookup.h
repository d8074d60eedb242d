// From a texture coordinate to the points of a mesh's surface that carry it: where on the body a
// mark of a skin texture is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace platform {
class Mesh;
}

namespace autoplay {

// A grid over texture space listing the triangles each cell touches. Built for one mesh's
// triangles and texture coordinates; a re-baked pose of the same mesh (new positions, same
// triangles) keeps it. Main thread only.
class UvLookup {
public:
    static constexpr int kCells = 64;

    // The points (in the mesh's space) of every triangle whose texture coordinates contain `uv`.
    std::vector<glm::vec3> Find(const std::shared_ptr<platform::Mesh>& mesh, glm::vec2 uv);

private:
    void Build(const platform::Mesh& mesh);

    std::weak_ptr<platform::Mesh> m_Mesh;
    size_t m_TriangleCount = 0;
    size_t m_UvCount = 0;
    std::vector<std::vector<int>> m_Cells;  // triangle numbers per cell, row after row
};

}  // namespace autoplay
