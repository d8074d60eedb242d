// Draws the mesh of the MeshFilter on the same object with the renderer's materials, one per
// sub-mesh.
#pragma once

#include "platform/render/Renderer.h"

namespace platform {

class MeshRenderer : public Renderer {
public:
    std::shared_ptr<const Mesh> CurrentMesh() override;
    Bounds bounds() override;
};

}  // namespace platform
