// Panel templates: a full-screen rect with the panel component, and the curtain's image.
#include "content/PanelTemplates.h"

#include "framework/ui/UIFade.h"
#include "game/core/GameDefine.h"
#include "game/ui/UIHall.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UI.h"

namespace {

platform::GameObject* FullScreen(const char* name) {
    platform::GameObject* object = platform::GameObject::Create(name);
    object->SetLayer(5);
    platform::RectTransform* rect = platform::RectTransform::Ensure(*object);
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    return object;
}

}  // namespace

void RegisterPanelTemplates() {
    platform::Resources::RegisterTemplate(GameDefine::UIHall, [] {
        platform::GameObject* hall = FullScreen("UIHall");
        hall->AddComponent<UIHall>();
        return hall;
    });
    platform::Resources::RegisterTemplate(GameDefine::UIFade, [] {
        platform::GameObject* root = FullScreen("UIFade");
        platform::GameObject* curtain = FullScreen("Image");
        curtain->transform().SetParent(&root->transform(), false);
        auto* image = curtain->AddComponent<platform::Image>();
        image->SetColor({0.0f, 0.0f, 0.0f, 0.0f});
        image->raycastTarget = false;
        auto* fade = root->AddComponent<TavoBasic::UI::UIFade>();
        fade->image = platform::Ref<platform::Image>(image);
        return root;
    });
}
