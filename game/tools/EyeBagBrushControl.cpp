// The eye-bag tool's panel calls.
#include "game/tools/EyeBagBrushControl.h"

#include "game/ui/UIGame_EyeBag.h"

// Forwards the tool's ray switch and world position to the eye-bag panel, and does nothing while
// there is none.
void EyeBagBrushControl::PanelRayActive(bool active) {
    if (UIGame_EyeBag* panel = UIGame_EyeBag::Main()) panel->RayActive(active);
}

void EyeBagBrushControl::PanelUpdateRayPos() {
    if (UIGame_EyeBag* panel = UIGame_EyeBag::Main()) panel->UpdateRayPos(transform().position());
}
