// A button: clicked by a press and release of the pointer over it (see EventSystem), it runs its
// click listeners.
#pragma once

#include "platform/ui/EventHandlers.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace platform {

class Button : public Selectable, public IPointerClickHandler {
public:
    // Runs on each click while the button is interactable.
    UIEvent<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace platform
