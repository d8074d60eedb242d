// panel-demo: the UI manager without a window. A panel template is registered by resource path, opened
// through the manager, its buttons are tapped by a scripted finger on the simulated clock, and the
// panel closes itself when "Quit" is tapped.
#include <cstdio>
#include <memory>
#include <string>

#include "framework/ui/UIBase.h"
#include "framework/ui/UIMgr.h"
#include "framework/ui/UIPanelData.h"
#include "platform/core/Engine.h"
#include "platform/resources/AssetLoader.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UI.h"
#include "platform/ui/UIFinger.h"

namespace {

constexpr const char* kMenuPath = "Assets/Resources/UI/DemoMenu.prefab";

// The panel: binds its buttons by name once it starts, and closes itself on "Quit".
class DemoMenu : public TavoBasic::UI::UIBase {
public:
    void Start() override {
        m_Widgets = std::make_unique<TavoBasic::UI::UIPanelData>(transform());
        m_Widgets->OnClick = [this](platform::GameObject*, const std::string& name) {
            std::printf("clicked %s\n", name.c_str());
            if (name == "Quit") Close();
        };
    }
    void OnClose() override {
        std::printf("closed\n");
        UIBase::OnClose();
    }

private:
    std::unique_ptr<TavoBasic::UI::UIPanelData> m_Widgets;
};

platform::GameObject* MakeRect(const std::string& name, platform::Transform* parent, glm::vec2 size,
                               glm::vec2 at = {}) {
    platform::GameObject* object = platform::GameObject::Create(name);
    platform::RectTransform* rect = platform::RectTransform::Ensure(*object);
    if (parent) object->transform().SetParent(parent, false);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(at);
    return object;
}

void AddButton(platform::GameObject* panel, const std::string& name, glm::vec2 at) {
    platform::GameObject* button = MakeRect(name, &panel->transform(), {300, 120}, at);
    button->AddComponent<platform::Image>();
    button->AddComponent<platform::Button>();
}

// The UI root the manager looks for: the object "Canvas" with its child "Main".
void MakeUIRoot() {
    platform::GameObject* canvas = platform::GameObject::Create("Canvas");
    canvas->AddComponent<platform::Canvas>();
    canvas->AddComponent<platform::CanvasScaler>();
    canvas->AddComponent<platform::GraphicRaycaster>();
    auto* main = platform::RectTransform::Of(*MakeRect("Main", &canvas->transform(), {0, 0}));
    main->SetAnchorMin({0, 0});
    main->SetAnchorMax({1, 1});
}

}  // namespace

int main() {
    platform::Engine engine;  // simulated clock, a 1080x1920 screen
    platform::AssetLoader assets("salon");
    platform::Resources::RegisterTemplate(kMenuPath, [] {
        platform::GameObject* panel = MakeRect("DemoMenu", nullptr, {1080, 1920});
        panel->AddComponent<DemoMenu>();
        AddButton(panel, "Start", {0, 200});
        AddButton(panel, "Quit", {0, -200});
        return panel;
    });
    MakeUIRoot();

    TavoBasic::UI::UIMgr ui(&assets);
    if (!ui.CreateUIByPath<DemoMenu>(kMenuPath)) {
        std::fprintf(stderr, "panel-demo: cannot open %s\n", kMenuPath);
        return 1;
    }
    engine.Step();  // the panel starts and binds its buttons
    for (const char* button : {"Start", "Quit"}) {
        if (!platform::UIFinger::ClickAndRun(engine, button)) {
            std::fprintf(stderr, "panel-demo: no button %s to tap\n", button);
            return 1;
        }
    }
    engine.Step();  // the close takes effect at the end of the frame
    std::printf("%zu panels open\n", ui.opening().size());
    return ui.opening().empty() ? 0 : 1;
}
