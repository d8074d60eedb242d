// The base of UI components: a component that also hears when its rectangle changes size.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class RectTransform;

class UIBehaviour : public Component {
public:
    // Called by RectTransform (on the main thread, from inside the setter that caused it) when the
    // computed rectangle of this object's RectTransform changes size.
    virtual void OnRectTransformDimensionsChange() {}

    // This object's RectTransform, or nullptr when the object has none.
    RectTransform* rectTransform() const;

private:
    // Found once: pointer raycasts ask every graphic for it each frame a finger is down.
    mutable Ref<RectTransform> m_RectTransform;
};

}  // namespace platform
