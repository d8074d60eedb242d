// The base of the hand-held brushes (laser, smoothing tools): relative dragging, the ray through the
// tip, painting on the erase-mode canvas, and the exit.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "game/tools/TransformRef.h"
#include "platform/core/Component.h"
#include "platform/core/Ray.h"
#include "platform/core/Ref.h"
#include "platform/paint/Brush.h"
#include "platform/physics/RaycastHit.h"

namespace platform {
class Renderer;
class Transform;
class PaintCanvas;
}  // namespace platform

// On the tool object; the procedure mode loads it and calls ExitGameMode when the step is done.
// The authored fields come from the tool template. Main thread only.
class BrushControl : public platform::Component {
public:
    enum class UseMethodType : int32_t { RaycastHitInfo = 0, WorldPoint = 1, NearestSurfacePoint = 2, DirectUV = 3 };

    // Rays through the tip reach this far (world units) and see only the customer's layer.
    static constexpr float kRayDistance = 5.0f;
    static constexpr int32_t kRayLayerMask = 1 << 8;

    // Authored.
    TransformRef point;  // the tip; the ray goes through its screen position
    // The painting switch: true paints, false only moves (the name reads the other way round).
    bool isDisabled = false;
    platform::Brush brush;
    UseMethodType useMethodType = UseMethodType::RaycastHitInfo;
    // Every paint call brings back the canvas's starting texture instead of painting.
    bool erase = false;

    // Run-time state.
    glm::vec3 lastInputPos{0.0f};  // pointer (pixels, z 0) at the previous frame of the drag
    platform::RaycastHit hitInfo;  // this frame's hit (no collider: none); cleared every frame
    bool isTouch = false;
    platform::Ray ray;
    glm::vec3 ScreenPoint{0.0f};  // the tip on the screen: x, y pixels, z depth
    bool isDestroy = false;       // once set the tool ignores all input

    // Authored: faded out when the tool leaves.
    std::vector<platform::Ref<platform::Renderer>> Renderers;

    // Hooks of the frame step, in slot order.
    virtual void OnUpdate() {}
    virtual void OnTouchUp() {}
    virtual void OnTouchDown();
    virtual void OnTouchUpdate() {}
    virtual void OnApply() {}
    // Called by the procedure mode when the step's task is done: the tool stops taking input, rises
    // 0.35 over 1 s while fading out, then destroys its own object.
    virtual void ExitGameMode();

    // Moves the tool by a screen offset (pixels), its screen position clamped to the screen.
    void SetMove(const glm::vec3& offset);

    void Update() override;

protected:
    // Sets "_Fade" on every material of Renderers.
    void SetFade(float value);
    // Paints at the frame's hit on the canvas of the object hit, if it has one.
    void PaintHit();
};
