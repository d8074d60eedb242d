// Selectable: interactable state through canvas groups.
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace platform {

// Requires the control's own flag, an active and enabled component, and consent from the enabled
// canvas groups met while climbing towards the root.
bool Selectable::IsInteractable() const {
    if (!m_Interactable || !isActiveAndEnabled()) return false;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            if (!g->interactable) return false;
            // Stops the climb only after this object's other groups are checked too.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return true;
}

}  // namespace platform
