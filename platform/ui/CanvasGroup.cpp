// Canvas group alpha.
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"

namespace platform {

// Multiplies group alphas from the object upward: 0.5 on it and 0.5 on its parent give 0.25. A
// group that ignores its parents still counts itself before the walk stops.
float CanvasGroup::AlphaOf(const GameObject& object) {
    float alpha = 1.0f;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            alpha *= g->alpha;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return alpha;
}

}  // namespace platform
