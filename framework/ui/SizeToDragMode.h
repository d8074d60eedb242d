// Lets a scroll view drag only along the axes where its content (this object) is larger than the
// view, re-checked whenever the content's rectangle changes size.
#pragma once

#include "platform/core/Ref.h"
#include "platform/ui/UIBehaviour.h"

namespace platform {
class ScrollRect;
}

namespace TavoBasic::UI {

class SizeToDragMode : public platform::UIBehaviour {
public:
    // Set by the UI's author, or found among the ancestors.
    platform::Ref<platform::ScrollRect> scrollRect;

    // Finds the scroll view among the ancestors when unset (and applies at once when found); an
    // already set or missing scroll view is applied only when `isSet` is true.
    void Init(bool isSet);
    void OpenControl(bool isSet) { Init(isSet); }
    void Apply();

    void Start() override { Init(false); }
    void OnRectTransformDimensionsChange() override { Apply(); }
};

}  // namespace TavoBasic::UI
