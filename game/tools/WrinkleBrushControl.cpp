// The wrinkle tool's panel calls.
#include "game/tools/WrinkleBrushControl.h"

#include "game/ui/UIGame_Wrinkle.h"
#include "platform/camera/Camera.h"

// Passes the tool's marker calls on to the live wrinkle panel and drops them while there is none.
void WrinkleBrushControl::PanelRayActive(bool active) {
    if (UIGame_Wrinkle* panel = UIGame_Wrinkle::Main()) panel->RayActive(active);
}

void WrinkleBrushControl::PanelUpdateRayPos() {
    UIGame_Wrinkle* panel = UIGame_Wrinkle::Main();
    platform::Camera* camera = platform::Camera::main();
    if (!panel || !camera) return;
    // Without an authored head, the tool's own transform stands in for it.
    const platform::Transform* head = WrinkleModel ? WrinkleModel.Get() : &transform();
    panel->UpdateRayPos(glm::vec2(camera->WorldToScreenPoint(head->position())));
}
