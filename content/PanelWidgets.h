// Building blocks of the panel templates: UI objects placed by anchor, images with the panels' art
// (Texture/UI/<name>.png), text labels, buttons. Units are the canvas's (1080 wide, 1920 or more
// high); y grows upward.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/ui/Text.h"

namespace platform {
class Button;
class GameObject;
class Image;
class RectTransform;
class Sprite;
}  // namespace platform

// Where a UI object sits in its parent: both anchors at `anchor` (0..1 of the parent), its own
// `pivot` on the anchored position `pos`, and its size.
struct UIPlace {
    glm::vec2 anchor{0.5f};
    glm::vec2 pos{0.0f};
    glm::vec2 size{100.0f};
    glm::vec2 pivot{0.5f};
};

struct PanelWidgets {
    static constexpr int kUILayer = 5;

    // Colours the art and the labels share.
    static inline const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static inline const glm::vec4 kInk{0.157f, 0.173f, 0.282f, 1.0f};  // navy text on light cards
    static inline const glm::vec4 kClear{1.0f, 1.0f, 1.0f, 0.0f};

    // A panel root: a rectangle filling its parent (the manager's layer).
    static platform::GameObject* Root(const std::string& name);
    // A UI object under `parent`, placed; `parent` may be null for a template root.
    static platform::GameObject* Node(const std::string& name, platform::GameObject* parent,
                                      const UIPlace& place);
    // A UI object filling `parent`.
    static platform::GameObject* Fill(const std::string& name, platform::GameObject* parent);

    // The art texture Texture/UI/<name>.png as a sprite (loaded once); null when it cannot be read,
    // and the image then draws in its colour alone.
    static std::shared_ptr<platform::Sprite> Art(const std::string& name);
    // An image on `object`: the art `sprite` ("" for none), tinted by `colour`. Images catch no
    // touches unless `raycast` (buttons and touch blockers).
    static platform::Image* AddImage(platform::GameObject* object, const std::string& sprite,
                                     const glm::vec4& colour = kWhite, bool raycast = false);
    // A text label on `object` (catches no touches).
    static platform::Text* AddText(platform::GameObject* object, const std::string& text, int size,
                                   const glm::vec4& colour = kWhite,
                                   platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
    // A labelled node: a Node with a text label.
    static platform::Text* Label(const std::string& name, platform::GameObject* parent, const UIPlace& place,
                                 const std::string& text, int size, const glm::vec4& colour = kWhite,
                                 platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
    // A button: a Node with the art `sprite` as its touch target and, when `caption` is not empty,
    // a centred label "<name>Label" filling it.
    static platform::Button* MakeButton(const std::string& name, platform::GameObject* parent,
                                        const UIPlace& place, const std::string& sprite,
                                        const std::string& caption = "", int captionSize = 56);
};
