// Templates of the game's panels, registered by resource path: the hall (with the settings and
// debug panels inside it), the fade curtain, the step strip, the four step panels and the end panel.
// The builders are also reachable directly (layout checks).
#pragma once

namespace platform {
class GameObject;
}

void RegisterPanelTemplates();

// Each returns the panel's root, built as the template builds it. Sections by file:
// PanelTemplates_Hall.cpp, PanelTemplates_Game.cpp, PanelTemplates_End.cpp.
platform::GameObject* BuildHallPanel();
platform::GameObject* BuildFadePanel();
platform::GameObject* BuildProcessPanel();
platform::GameObject* BuildProcessItem();
platform::GameObject* BuildInjectionPanel();
platform::GameObject* BuildTattooPanel();
platform::GameObject* BuildWrinklePanel();
platform::GameObject* BuildEyeBagPanel();
platform::GameObject* BuildEndPanel();
