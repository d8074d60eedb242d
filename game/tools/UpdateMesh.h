// Keeps a body part's mesh collider on the animated pose: re-baked once, for a while, or at every
// physics step.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class SkinnedMeshRenderer;
class MeshCollider;
}

class UpdateMesh : public platform::Component {
public:
    platform::Ref<platform::SkinnedMeshRenderer> meshRenderer;
    platform::Ref<platform::MeshCollider> meshCollider;
    bool isEverUpdate = false;
    bool isDurationUpdate = false;
    float durationUpdateTime = 0.0f;

    // Re-bakes once, now.
    void OnUpdateMesh();
    // Re-bakes at every physics step for the next `durationTime` seconds of game time.
    void OnUpdateMesh(float durationTime);
    void BakeMesh();

    void Awake() override;
    void FixedUpdate() override;
};
