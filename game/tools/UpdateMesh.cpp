// Baking the skinned pose into the part's mesh collider.
#include "game/tools/UpdateMesh.h"

#include "platform/core/Time.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

void UpdateMesh::Awake() {
    if (!meshRenderer) meshRenderer = GetComponent<platform::SkinnedMeshRenderer>();
    if (!meshCollider) meshCollider = GetComponent<platform::MeshCollider>();
}

void UpdateMesh::OnUpdateMesh() { BakeMesh(); }

void UpdateMesh::OnUpdateMesh(float durationTime) {
    isDurationUpdate = true;
    durationUpdateTime = platform::Time::time() + durationTime;
}

void UpdateMesh::BakeMesh() {
    platform::SkinnedMeshRenderer* renderer = meshRenderer.Get();
    platform::MeshCollider* collider = meshCollider.Get();
    if (!renderer || !collider || !renderer->sharedMesh()) return;
    // The baked mesh is ours and the collider's alone, so it is re-baked in place: setting it again
    // tells the collider that its contents changed (a new pose of the same triangles refits the
    // collider's tree instead of rebuilding it).
    if (!m_Baked || m_Baked.use_count() > 2) m_Baked = std::make_shared<platform::Mesh>();
    renderer->BakeMesh(*m_Baked);
    collider->SetSharedMesh(nullptr);
    collider->SetSharedMesh(m_Baked);
    ++m_BakeCount;
}

void UpdateMesh::FixedUpdate() {
    if (isEverUpdate) {
        BakeMesh();
    } else if (isDurationUpdate) {
        if (platform::Time::time() < durationUpdateTime)
            BakeMesh();
        else
            isDurationUpdate = false;
    }
}
