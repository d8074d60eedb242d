// Progress bar.
#include "framework/ui/ProgressBar.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace TavoBasic::UI {

// Passes progress and text on to the referenced image and text, skipping a reference that yields
// null, and takes the sprite off the image on destruction.
void ProgressBar::SetProgress(float value) {
    if (value == _progress) return;
    _progress = value;
    if (platform::Image* image = _value.Get()) image->SetFillAmount(value);
}

void ProgressBar::SetText(const std::string& v) {
    if (platform::Text* text = _num.Get()) text->SetText(v);
}

void ProgressBar::OnDestroy() {
    if (platform::Image* image = _value.Get()) image->SetSprite(nullptr);
}

}  // namespace TavoBasic::UI
