// Placeholder bodies: to be written.
#include "game/tools/UpdateMesh.h"

void UpdateMesh::OnUpdateMesh() {}
void UpdateMesh::OnUpdateMesh(float) {}
void UpdateMesh::BakeMesh() {}
void UpdateMesh::Awake() {}
void UpdateMesh::FixedUpdate() {}
