// Mesh renderers draw their filter's mesh.
#include "platform/render/MeshRenderer.h"

#include "platform/core/Transform.h"
#include "platform/render/MeshFilter.h"

namespace platform {

// Looks the mesh up through the MeshFilter on every call, so bounds() follows a mesh swapped
// there.
std::shared_ptr<const Mesh> MeshRenderer::CurrentMesh() {
    MeshFilter* filter = GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh() : nullptr;
}

Bounds MeshRenderer::bounds() {
    std::shared_ptr<const Mesh> mesh = CurrentMesh();
    // Without a filter or mesh, the box has zero size at the object's position.
    if (!mesh) return Bounds(transform().position(), glm::vec3(0));
    return TransformBounds(mesh->bounds(), transform().localToWorldMatrix());
}

}  // namespace platform
