// The base of controls the player operates (buttons, sliders, inputs, drop-downs): whether the
// control is interactable, with canvas groups able to turn a whole subtree off.
#pragma once

#include "platform/core/Ref.h"
#include "platform/ui/UIBehaviour.h"

namespace platform {

class Graphic;

class Selectable : public UIBehaviour {
public:
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool on) { m_Interactable = on; }
    // The graphic that shows the control's state (tinted by a renderer); optional.
    Ref<Graphic> targetGraphic;

    // Interactable, active and enabled, and no enabled canvas group above says otherwise.
    bool IsInteractable() const;

private:
    bool m_Interactable = true;
};

}  // namespace platform
