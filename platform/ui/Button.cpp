// Button click.
#include "platform/ui/Button.h"

namespace platform {

// Turns a left-button click into a call of the listeners while interactable.
void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace platform
