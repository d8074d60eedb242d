// The fade curtain: a full-screen image that dips to the camera's background colour and back.
#pragma once

#include <functional>

#include "framework/ui/UIBase.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

namespace platform {
class Image;
}

namespace TavoBasic::UI {

class UIFade : public UIBase {
public:
    // Drawn above the in-game panels unless the panel resource sets another kind.
    UIFade() { definType = TavoBasic::UI::UIType::TopUI; }

    platform::Ref<platform::Image> image;
    // The latest curtain made.
    static inline platform::Ref<UIFade> main;
    platform::Tween inAnim;
    platform::Tween outAnim;

    // Fades in over inTime, calls `action`, then fades out over outTime after 0.3 s. Times are
    // clamped to [0, largest float]. The curtain catches touches only while it is not fully clear.
    void DoOneFade(float inTime, float outTime, std::function<void()> action);

    void Awake() override;

private:
    void SetAlpha(float alpha);
};

}  // namespace TavoBasic::UI
