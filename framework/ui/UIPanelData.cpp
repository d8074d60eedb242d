// Widget binder by name.
#include "framework/ui/UIPanelData.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace TavoBasic::UI {

// Maps the buttons, texts and sliders below a transform by object name and forwards button clicks
// to one callback. The binder must stay alive for clicks to arrive.
UIPanelData::UIPanelData(platform::Transform& transform) : m_Self(std::make_shared<UIPanelData*>(this)) {
    platform::GameObject& root = transform.gameObject();
    std::vector<platform::Button*> buttons = root.GetComponentsInChildren<platform::Button>(true);
    // The first widget found under a name keeps the entry. Buttons with a repeated name still get
    // a listener below.
    for (platform::Button* b : buttons) Buttons.try_emplace(b->gameObject().name(), b);
    for (platform::Text* t : root.GetComponentsInChildren<platform::Text>(true)) Texts.try_emplace(t->gameObject().name(), t);
    for (platform::Slider* s : root.GetComponentsInChildren<platform::Slider>(true))
        Sliders.try_emplace(s->gameObject().name(), s);
    // The listeners stay on the buttons and may outlive the binder; once it is destroyed the weak
    // pointer expires and clicks are ignored.
    std::weak_ptr<UIPanelData*> self = m_Self;
    for (platform::Button* b : buttons) {
        platform::Ref<platform::Button> button(b);
        b->onClick.AddListener([self, button] {
            auto owner = self.lock();
            platform::Button* clicked = button.Get();
            if (!owner || !clicked || !(*owner)->OnClick) return;
            // A copy: the handler may drop the binder (closing its panel) while it runs.
            auto handler = (*owner)->OnClick;
            // The name is read at the click, so a renamed button reports its current name, not its
            // key in Buttons.
            handler(&clicked->gameObject(), clicked->gameObject().name());
        });
    }
}

UIPanelData::~UIPanelData() = default;

}  // namespace TavoBasic::UI
