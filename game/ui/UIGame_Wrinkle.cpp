// The wrinkle step's marker panel.
#include "game/ui/UIGame_Wrinkle.h"

#include "game/ui/UIPanelTools.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace {
// Publishes the panel for Main() in Awake, reports missing references there, and then lets
// UIPanelTools put the marker under each screen point it is given.
platform::Ref<UIGame_Wrinkle> s_Main;
}

UIGame_Wrinkle* UIGame_Wrinkle::Main() { return s_Main.Get(); }

void UIGame_Wrinkle::Awake() {
    s_Main = platform::Ref<UIGame_Wrinkle>(this);
    UIPanelTools::Require(RectTransform.Get(), "UIGame_Wrinkle", "RectTransform");
    UIPanelTools::Require(rayImage.Get(), "UIGame_Wrinkle", "rayImage");
}

void UIGame_Wrinkle::UpdateRayPos(glm::vec2 screenPoint) {
    // PlaceMarker may switch the marker off but does not switch it on, so after a failed
    // conversion it stays hidden until RayActive(true).
    if (RectTransform && rayImage) UIPanelTools::PlaceMarker(*RectTransform, *rayImage, screenPoint);
}

void UIGame_Wrinkle::RayActive(bool active) {
    if (rayImage) rayImage->SetActive(active);
}
