// Helpers the game's panels share: reading the widget binder without inserting, reporting the
// widgets a panel template lacks, placing a marker under a screen point, and the panels' shake.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Ref.h"

namespace platform {
class Camera;
class GameObject;
class RectTransform;
class Transform;
}  // namespace platform
namespace TavoBasic::UI {
class UIPanelData;
}

struct UIPanelTools {
    // The widget bound under `name`, or nullptr (the map is not touched).
    template <class T>
    static T* Find(const std::map<std::string, platform::Ref<T>>& widgets, std::string_view name) {
        auto it = widgets.find(std::string(name));
        return it == widgets.end() ? nullptr : it->second.Get();
    }

    // A content warning ("<panel>: the template has no <kind> \"<name>\"") for every name the binder
    // lacks. The panel carries on without them.
    static void Require(const TavoBasic::UI::UIPanelData& data, std::string_view panel,
                        std::initializer_list<const char*> buttons,
                        std::initializer_list<const char*> texts = {},
                        std::initializer_list<const char*> sliders = {});
    // The same for a scene reference the template sets on the panel (`what` names the field).
    static bool Require(const void* reference, std::string_view panel, std::string_view what);

    // The camera screen points are converted through for widgets under `object`: the UI camera when
    // the object's canvas is drawn through a camera, none (screen pixels) for an overlay canvas.
    static platform::Camera* ConversionCamera(const platform::GameObject& object);

    // Moves `marker` (a child of `area`) to the local point of `area` under `screenPoint`. When the
    // point cannot be converted the marker is hidden and false is returned; otherwise its
    // visibility is left as it is.
    static bool PlaceMarker(platform::RectTransform& area, platform::GameObject& marker,
                            glm::vec2 screenPoint);

    // The panels' attention shake: from the current scale, 1 s, strength 0.25, vibrato 8, randomness
    // 90, fading out, played as a from-tween so it ends at rest.
    static void Shake(platform::Transform& target);
};
