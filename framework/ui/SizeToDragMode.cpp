// Drag axes from content size.
#include "framework/ui/SizeToDragMode.h"

#include "logging/XDebug.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace TavoBasic::UI {

namespace {
// Switches each scroll axis on or off by comparing this object's rectangle with the scroll view's.
// Start goes through Init, which may first have to find the view, while size changes go straight
// to Apply.
constexpr uint32_t kDragModeLogKey = 0x40000;
}

void SizeToDragMode::Init(bool isSet) {
    if (!scrollRect) {
        for (platform::Transform* t = transform().parent(); t; t = t->parent()) {
            if (platform::ScrollRect* found = t->gameObject().GetComponent<platform::ScrollRect>()) {
                // The walk starts at the parent and stops at the first match, so the nearest
                // enclosing scroll view wins.
                scrollRect = platform::Ref<platform::ScrollRect>(found);
                Apply();
                return;
            }
        }
    }
    if (isSet) Apply();
}

void SizeToDragMode::Apply() {
    platform::ScrollRect* scroll = scrollRect.Get();
    if (!scroll) {
        XDebug::Log(" scrollRect is null", kDragModeLogKey);
        return;
    }
    platform::RectTransform* own = rectTransform();
    platform::RectTransform* view = scroll->rectTransform();
    if (!own || !view) return;
    platform::Rect content = own->rect();
    platform::Rect area = view->rect();
    // Equal sizes do not drag: content of 300 by 900 in a 300 by 600 view moves vertically only.
    scroll->horizontal = content.width > area.width;
    scroll->vertical = content.height > area.height;
}

}  // namespace TavoBasic::UI
