// Tapping a panel's button as a person does: press on it, lift the finger there.
#include "game/autoplay/PanelPlay.h"

#include "framework/ui/UIBase.h"
#include "framework/ui/UIMgr.h"
#include "game/autoplay/Finger.h"
#include "game/autoplay/ScreenLook.h"
#include "game/core/GameIo.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace autoplay {

bool PanelPlay::Open() const {
    TavoBasic::UI::UIMgr* ui = GameIo::UIMgr();
    return ui && ui->GetUIByPath(m_Path);
}

void PanelPlay::Reset() {
    m_Panel.Reset();
    m_Control.Reset();
    m_Pressed = false;
}

bool PanelPlay::Think(Finger& finger) {
    // The lift comes one call after the press and before the panel is looked up again, so the
    // finger goes up and the tap is reported even if the panel has closed in between.
    if (m_Pressed) {
        finger.Release();
        m_Pressed = false;
        return true;
    }
    TavoBasic::UI::UIMgr* ui = GameIo::UIMgr();
    TavoBasic::UI::UIBase* panel = ui ? ui->GetUIByPath(m_Path) : nullptr;
    if (!panel) return false;
    // The button is searched for once per panel object. A name that is not found is kept as null,
    // so later calls return false until another panel object opens or Reset is called.
    if (m_Panel.Get() != &panel->gameObject()) {
        m_Panel = platform::Ref<platform::GameObject>(&panel->gameObject());
        platform::Transform* button = panel->transform().FindDeep(m_Button);
        m_Control = platform::Ref<platform::GameObject>(button ? &button->gameObject() : nullptr);
    }
    platform::GameObject* control = m_Control.Get();
    if (!control || !control->activeInHierarchy()) return false;
    platform::Canvas::ForceUpdateCanvases();
    auto point = ScreenLook::TapPoint(*control);
    if (!point) return false;
    // A finger still down from something else is lifted first; that lift is not this button's tap,
    // hence false, and the press waits for a later call.
    if (finger.down()) {
        finger.Release();
        return false;
    }
    finger.Press(*point);
    m_Pressed = true;
    return false;
}

}  // namespace autoplay
