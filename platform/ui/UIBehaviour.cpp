// UI component base.
#include "platform/ui/UIBehaviour.h"

#include "platform/ui/RectTransform.h"

namespace platform {

// Remembers the RectTransform it finds and looks again once that one is gone or being destroyed; a
// failed search is repeated on the next call.
RectTransform* UIBehaviour::rectTransform() const {
    if (RectTransform* cached = m_RectTransform.Get(); cached && !cached->IsDestroying()) return cached;
    RectTransform* found = RectTransform::Of(gameObject());
    m_RectTransform = Ref<RectTransform>(found);
    return found;
}

}  // namespace platform
