// Mesh filters: shared mesh and own copy.
#include "platform/render/MeshFilter.h"

namespace platform {

// One pointer serves as either a shared or an own mesh, and m_Own tells mesh() whether it must
// copy first.
void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    m_Mesh = std::move(mesh);
    m_Own = false;
}

const std::shared_ptr<Mesh>& MeshFilter::mesh() {
    if (!m_Own && m_Mesh) {
        auto copy = std::make_shared<Mesh>(*m_Mesh);
        copy->name = m_Mesh->name + " Instance";
        m_Mesh = std::move(copy);
    }
    // Later calls return this same mesh until SetSharedMesh clears the flag.
    m_Own = true;
    return m_Mesh;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    m_Mesh = std::move(mesh);
    m_Own = true;
}

}  // namespace platform
