// UI component base.
#include "platform/ui/UIBehaviour.h"

#include "platform/ui/RectTransform.h"

namespace platform {

RectTransform* UIBehaviour::rectTransform() const { return RectTransform::Of(gameObject()); }

}  // namespace platform
