// Keeps a body part's mesh collider on the animated pose: re-baked once, for a while, or at every
// physics step.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class SkinnedMeshRenderer;
class MeshCollider;
class Mesh;
}

// Added by RoleProperty::SetUpdateMesh to the touchable part's object. Main thread; baking runs in
// the physics step.
class UpdateMesh : public platform::Component {
public:
    platform::Ref<platform::SkinnedMeshRenderer> meshRenderer;
    platform::Ref<platform::MeshCollider> meshCollider;
    bool isEverUpdate = false;     // re-bake at every physics step
    bool isDurationUpdate = false; // re-bake at every physics step until durationUpdateTime
    float durationUpdateTime = 0.0f;

    // Re-bakes once, now.
    void OnUpdateMesh();
    // Re-bakes at every physics step for the next `durationTime` seconds of game time.
    void OnUpdateMesh(float durationTime);
    // Bakes the current pose into the collider. A part without a skinned renderer keeps the mesh it
    // has (it does not move).
    void BakeMesh();

    void Awake() override;
    void FixedUpdate() override;

    // Bakes done so far (diagnostics, tests).
    int BakeCount() const { return m_BakeCount; }

private:
    std::shared_ptr<platform::Mesh> m_Baked;
    int m_BakeCount = 0;
};
