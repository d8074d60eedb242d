// Panel holder.
#include "framework/ui/UIContainer.h"

#include "platform/core/GameObject.h"

namespace TavoBasic::UI {

// Keeps references to the main panels, rebuilds one shared list from the fields that are set, and
// takes those panels down together.
const std::vector<platform::Ref<platform::GameObject>>& UIContainer::AllPanel() {
    panels.clear();
    for (const auto* field : {&loginPanel, &mainPanel, &fightPanel, &duplicatePanel, &WorldPanel, &taskPanel})
        if (*field) panels.push_back(*field);
    return panels;
}

void UIContainer::AddPanel(platform::GameObject* panel) {
    if (panel) panels.emplace_back(panel);
}

void UIContainer::ClearAll() {
    for (const platform::Ref<platform::GameObject>& panel : AllPanel()) {
        if (platform::GameObject* p = panel.Get()) {
            p->SetActive(false);
            platform::GameObject::Destroy(p);
        }
    }
    panels.clear();
}

void UIContainer::Start() {
    // Only an object without a parent is marked to survive scene loads.
    if (!gameObject().transform().parent()) platform::GameObject::DontDestroyOnLoad(&gameObject());
    // The last container to start becomes the shared instance.
    instance = platform::Ref<UIContainer>(this);
}

}  // namespace TavoBasic::UI
