// The tattoo step's marker panel.
#include "game/ui/UIGame_Tattoo.h"

#include "game/ui/UIPanelTools.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace {
// Moves a marker to screen points through UIPanelTools once Awake has published the panel for
// Main(); a missing area or marker is reported there and skipped afterwards.
platform::Ref<UIGame_Tattoo> s_Main;
}

UIGame_Tattoo* UIGame_Tattoo::Main() { return s_Main.Get(); }

void UIGame_Tattoo::Awake() {
    s_Main = platform::Ref<UIGame_Tattoo>(this);
    UIPanelTools::Require(RectTransform.Get(), "UIGame_Tattoo", "RectTransform");
    UIPanelTools::Require(rayImage.Get(), "UIGame_Tattoo", "rayImage");
}

void UIGame_Tattoo::UpdateRayPos(glm::vec2 screenPoint) {
    // A point that cannot be converted hides the marker, and a later good one does not show it
    // again; that takes RayActive(true).
    if (RectTransform && rayImage) UIPanelTools::PlaceMarker(*RectTransform, *rayImage, screenPoint);
}

void UIGame_Tattoo::RayActive(bool active) {
    if (rayImage) rayImage->SetActive(active);
}
