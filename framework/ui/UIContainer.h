// A holder of the scene's main panels, kept across scene loads (nothing in the game calls it).
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

namespace TavoBasic::UI {

class UIContainer : public platform::Component {
public:
    platform::Ref<platform::GameObject> loginPanel, mainPanel, fightPanel, duplicatePanel, WorldPanel, taskPanel;
    std::vector<platform::Ref<platform::GameObject>> panels;
    static inline platform::Ref<UIContainer> instance;

    // The six panels that are set, in field order (the list is rebuilt on each read).
    const std::vector<platform::Ref<platform::GameObject>>& AllPanel();
    void AddPanel(platform::GameObject* panel);
    // Takes the six panels off the screen at once (destroyed at the end of the frame) and clears the list.
    void ClearAll();

    void Start() override;
};

}  // namespace TavoBasic::UI
