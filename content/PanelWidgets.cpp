// Panel template building blocks.
#include "content/PanelWidgets.h"

#include <map>

#include "platform/core/GameObject.h"
#include "platform/render/Texture2D.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

// Creates the UI objects that the panel templates are made of and puts images, texts and buttons
// on them. Node does the placing: Fill, Label and MakeButton all go through it, then stretch the
// object or add components. Art supplies the sprites for AddImage and keeps the one piece of state
// shared between calls, a cache that lasts as long as the process.
platform::GameObject* PanelWidgets::Root(const std::string& name) {
    platform::GameObject* object = platform::GameObject::Create(name);
    object->SetLayer(kUILayer);
    platform::RectTransform* rect = platform::RectTransform::Ensure(*object);
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    return object;
}

platform::GameObject* PanelWidgets::Node(const std::string& name, platform::GameObject* parent,
                                         const UIPlace& place) {
    platform::GameObject* object = platform::GameObject::Create(name);
    object->SetLayer(kUILayer);
    platform::RectTransform* rect = platform::RectTransform::Ensure(*object);
    // Anchors and position are relative to the parent, so the object is attached before they are
    // set. The false asks not to preserve the world position, which has no meaning for a new
    // object.
    if (parent) object->transform().SetParent(&parent->transform(), false);
    // With both anchors on one point, the size delta set below is the object's full size.
    rect->SetAnchorMin(place.anchor);
    rect->SetAnchorMax(place.anchor);
    rect->SetPivot(place.pivot);
    rect->SetSizeDelta(place.size);
    rect->SetAnchoredPosition(place.pos);
    return object;
}

platform::GameObject* PanelWidgets::Fill(const std::string& name, platform::GameObject* parent) {
    platform::GameObject* object = Node(name, parent, {});
    platform::RectTransform* rect = platform::RectTransform::Of(*object);
    // Once the anchors span the parent, the size delta is added to the parent's size. The 100 by
    // 100 left by the default place must go to 0, or the object would be 100 too large each way.
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    rect->SetAnchoredPosition({0.0f, 0.0f});
    return object;
}

std::shared_ptr<platform::Sprite> PanelWidgets::Art(const std::string& name) {
    // Keyed by the content root too: tests switch roots within one process.
    static std::map<std::string, std::shared_ptr<platform::Sprite>> cache;
    // With a root "R", the name "Coin" gives the key "R|Coin".
    const std::string key = platform::Resources::ContentRoot() + "|" + name;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::shared_ptr<platform::Sprite> sprite;
    if (auto texture = platform::Resources::Load<platform::Texture2D>("Texture/UI/" + name + ".png"))
        sprite = platform::Sprite::Create(texture);
    // Only a loaded sprite is stored, so a failed load is tried again at the next call. Images
    // that ask for the same art share one sprite.
    if (sprite) cache.emplace(key, sprite);
    return sprite;
}

platform::Image* PanelWidgets::AddImage(platform::GameObject* object, const std::string& sprite,
                                        const glm::vec4& colour, bool raycast) {
    auto* image = object->AddComponent<platform::Image>();
    if (!sprite.empty()) image->SetSprite(Art(sprite));
    image->SetColor(colour);
    image->raycastTarget = raycast;
    return image;
}

platform::Text* PanelWidgets::AddText(platform::GameObject* object, const std::string& text, int size,
                                      const glm::vec4& colour, platform::TextAnchor alignment) {
    auto* label = object->AddComponent<platform::Text>();
    label->SetText(text);
    label->fontSize = size;
    label->SetColor(colour);
    label->alignment = alignment;
    // A label often lies over a button and must leave the touch to the button's image.
    label->raycastTarget = false;
    return label;
}

platform::Text* PanelWidgets::Label(const std::string& name, platform::GameObject* parent,
                                    const UIPlace& place, const std::string& text, int size,
                                    const glm::vec4& colour, platform::TextAnchor alignment) {
    return AddText(Node(name, parent, place), text, size, colour, alignment);
}

platform::Button* PanelWidgets::MakeButton(const std::string& name, platform::GameObject* parent,
                                           const UIPlace& place, const std::string& sprite,
                                           const std::string& caption, int captionSize) {
    platform::GameObject* object = Node(name, parent, place);
    platform::Image* image = AddImage(object, sprite, kWhite, true);
    auto* button = object->AddComponent<platform::Button>();
    button->targetGraphic = platform::Ref<platform::Graphic>(image);
    // The caption is the button's first child; BuildHallPanel relies on that to recolour the
    // version label.
    if (!caption.empty()) AddText(Fill(name + "Label", object), caption, captionSize);
    return button;
}
