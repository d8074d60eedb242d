// A canvas group: one alpha for a whole UI subtree, and whether that subtree is interactable and
// catches touches.
#pragma once

#include "platform/ui/UIBehaviour.h"

namespace platform {

class CanvasGroup : public UIBehaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Groups above this one do not apply to its subtree.
    bool ignoreParentGroups = false;

    // The product of the alphas of the enabled groups on `object` and above it.
    static float AlphaOf(const GameObject& object);
};

}  // namespace platform
