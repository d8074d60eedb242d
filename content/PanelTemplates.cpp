// Registration of the panel templates by their resource paths.
#include "content/PanelTemplates.h"

#include "content/PanelWidgets.h"
#include "framework/ui/UIFade.h"
#include "game/core/GameDefine.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Image.h"

// Builds the fade curtain and ties the panel paths in GameDefine to builder functions, the other
// builders being defined in the sibling PanelTemplates files.
platform::GameObject* BuildFadePanel() {
    platform::GameObject* root = PanelWidgets::Root("UIFade");
    platform::GameObject* curtain = PanelWidgets::Fill("Image", root);
    // Black with alpha 0: the curtain covers the panel but stays unseen until its alpha is raised,
    // and it lets touches through.
    platform::Image* image = PanelWidgets::AddImage(curtain, "", {0.0f, 0.0f, 0.0f, 0.0f});
    auto* fade = root->AddComponent<TavoBasic::UI::UIFade>();
    fade->image = platform::Ref<platform::Image>(image);
    return root;
}

void RegisterPanelTemplates() {
    using platform::Resources;
    // BuildProcessItem has no entry in this list, because the process panel holds it in a template
    // of its own.
    Resources::RegisterTemplate(GameDefine::UIHall, BuildHallPanel);
    Resources::RegisterTemplate(GameDefine::UIFade, BuildFadePanel);
    Resources::RegisterTemplate(GameDefine::UIGameProcess, BuildProcessPanel);
    Resources::RegisterTemplate(GameDefine::UIGame_Injection, BuildInjectionPanel);
    Resources::RegisterTemplate(GameDefine::UIGame_Tattoo, BuildTattooPanel);
    Resources::RegisterTemplate(GameDefine::UIGame_Wrinkle, BuildWrinklePanel);
    Resources::RegisterTemplate(GameDefine::UIGame_EyeBag, BuildEyeBagPanel);
    Resources::RegisterTemplate(GameDefine::UIGameEnd, BuildEndPanel);
}
