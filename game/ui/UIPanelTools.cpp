// Shared panel helpers.
#include "game/ui/UIPanelTools.h"

#include "framework/ui/UIPanelData.h"
#include "game/character/UICamera.h"
#include "game/core/Util.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

// Gives the panels one way to check their widgets and to place things on the UI. Both Require
// forms end in Missing, which shows a dialog and lets the panel go on, so callers still have to
// test each widget before use. PlaceMarker relies on ConversionCamera to match the canvas's render
// mode, because screen points converted through the wrong camera land in the wrong place.
constexpr const char* kDialogTitle = "UI";

void Missing(std::string_view panel, std::string_view kind, std::string_view name) {
    Util::EditorDisplayDialog(
        std::string(panel) + ": the template has no " + std::string(kind) + " \"" + std::string(name) + "\"",
        kDialogTitle, nullptr, nullptr);
}

template <class T>
void RequireAll(const std::map<std::string, platform::Ref<T>>& widgets, std::string_view panel,
                std::string_view kind, std::initializer_list<const char*> names) {
    // Reports each missing name in its own dialog. Find also gives null for a name bound to an
    // empty reference, so that counts as missing too.
    for (const char* name : names)
        if (!UIPanelTools::Find(widgets, name)) Missing(panel, kind, name);
}

}  // namespace

void UIPanelTools::Require(const TavoBasic::UI::UIPanelData& data, std::string_view panel,
                           std::initializer_list<const char*> buttons,
                           std::initializer_list<const char*> texts,
                           std::initializer_list<const char*> sliders) {
    RequireAll(data.Buttons, panel, "button", buttons);
    RequireAll(data.Texts, panel, "text", texts);
    RequireAll(data.Sliders, panel, "slider", sliders);
}

// Takes an untyped pointer so that one function serves references of any class. The result lets a
// caller guard its setup with the same call that warns.
bool UIPanelTools::Require(const void* reference, std::string_view panel, std::string_view what) {
    if (reference) return true;
    Missing(panel, "object", what);
    return false;
}

platform::Camera* UIPanelTools::ConversionCamera(const platform::GameObject& object) {
    platform::Canvas* canvas = platform::Canvas::Of(object);
    if (!canvas) return nullptr;
    // The mode is read from the root canvas, since a canvas nested in another is drawn the way its
    // root is.
    if (canvas->rootCanvas()->renderMode == platform::RenderMode::ScreenSpaceOverlay) return nullptr;
    // The UI camera comes first; the canvas's own event camera is used only when there is no UI
    // camera.
    if (platform::Camera* ui = UICamera::main()) return ui;
    return canvas->eventCamera();
}

bool UIPanelTools::PlaceMarker(platform::RectTransform& area, platform::GameObject& marker,
                               glm::vec2 screenPoint) {
    glm::vec2 local;
    if (!platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            area, screenPoint, ConversionCamera(area.gameObject()), local)) {
        marker.SetActive(false);
        return false;
    }
    // Only x and y follow the point. The old depth is kept: local point (40, -12) with a marker at
    // z 5 gives (40, -12, 5).
    const float z = marker.transform().localPosition().z;
    marker.transform().SetLocalPosition({local.x, local.y, z});
    return true;
}

// Works from the scale the target has at the call, so a caller that wants a fixed size sets it
// first, as UIHall does with 1.
void UIPanelTools::Shake(platform::Transform& target) {
    platform::Tweens::ShakeScale(target, 1.0f, 0.25f, 8, 90.0f, true).From();
}
