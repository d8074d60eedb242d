// One tuft of armpit hair: its strands, cutting them one at a time, and their fall.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class ArmpitHair;
namespace platform {
class GameObject;
class Renderer;
}  // namespace platform

// One falling strand.
struct HairData {
    platform::Ref<platform::Renderer> Renderer;
    platform::Ref<platform::GameObject> Strand;  // the strand's object (also when it has no renderer)
    float startFade = 1.0f;  // the current fade, written to the strand's material as "_Fade"
    float endFade = 0.0f;    // kept; not used
};

// On a tuft object; its children are exactly its strands (renderers with box trigger colliders
// tagged "Porp"). A tuft is finished when it has no child left. Main thread only.
class ArmpitHairItem : public platform::Component {
public:
    static constexpr float kCullInterval = 0.1f;
    static constexpr float kDisposeDelay = 2.0f;
    static constexpr float kGoneFade = 0.1f;

    platform::Ref<::ArmpitHair> ArmpitHair;  // the patch it belongs to (authored)
    float CullCD = 0.0f;  // game time before which no further strand is cut
    std::vector<platform::Ref<platform::Renderer>> child;  // the strands, in hierarchy order
    std::vector<HairData> DropHairAnims;                   // the strands falling

    // Cuts strand `obj` of this tuft; false within 0.1 s of the previous cut.
    bool Cull(platform::GameObject* obj);
    // Cuts the next strand in order, refusing about one time in ten.
    bool Cull();
    // Detaches a strand from the customer (under the scene's plane) and starts its fall.
    void DropAnim(platform::Renderer* renderer);
    // Destroys the tuft's object 2 s later.
    void Dispose();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Drop(platform::GameObject& strand, platform::Renderer* renderer);
    bool m_Disposed = false;
};
