// Button list by name.
#include "framework/ui/UIBaseBTList.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace TavoBasic::UI {

// Collects the buttons below this object at Awake, indexes them by object name and sends every
// click to one shared callback. A lookup gives nullptr for an unknown name.
platform::Button* UIBaseBTList::operator[](const std::string& name) const {
    auto it = ButtonDic.find(name);
    return it == ButtonDic.end() ? nullptr : it->second.Get();
}

void UIBaseBTList::Awake() {
    platform::Ref<UIBaseBTList> self(this);
    for (platform::Button* b : gameObject().GetComponentsInChildren<platform::Button>(true)) {
        Buttons.emplace_back(b);
        std::string name = b->gameObject().name();
        platform::Ref<platform::Button> button(b);
        b->onClick.AddListener([self, button, name] {
            UIBaseBTList* list = self.Get();
            if (!list || !button || !list->OnClick) return;
            auto handler = list->OnClick;
            handler(&button->gameObject(), name);
        });
        // With duplicate names the first button found keeps the entry; later ones are still in
        // Buttons and still report clicks.
        ButtonDic.try_emplace(name, b);
    }
}

}  // namespace TavoBasic::UI
