// Fade curtain.
#include "framework/ui/UIFade.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/camera/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"

namespace TavoBasic::UI {

namespace {

// Fades a curtain image in, runs an action while it is opaque, then fades it out, as two chained
// tweens sharing one getter and setter. Both go through a Ref to the curtain, so a tween that
// outlives it does nothing.
constexpr float kOutDelay = 0.3f;

// NaN is tested first because std::clamp would let it through; infinity becomes the largest float.
float ClampTime(float t) {
    if (std::isnan(t)) return 0.0f;
    return std::clamp(t, 0.0f, std::numeric_limits<float>::max());
}

}  // namespace

void UIFade::Awake() {
    main = platform::Ref<UIFade>(this);
    // Writing the current alpha back brings raycastTarget in line with the image's initial colour.
    if (platform::Image* img = image.Get()) SetAlpha(img->color().a);
}

void UIFade::SetAlpha(float alpha) {
    platform::Image* img = image.Get();
    if (!img) return;
    glm::vec4 c = img->color();
    c.a = alpha;
    img->SetColor(c);
    // A clear curtain stays open over the game; it must not swallow the player's touches.
    img->raycastTarget = alpha > 0.0f;
}

void UIFade::DoOneFade(float inTime, float outTime, std::function<void()> action) {
    platform::Image* img = image.Get();
    if (!img) return;
    // Black is the fallback when there is no main camera.
    glm::vec4 colour(0, 0, 0, 0);
    if (platform::Camera* camera = platform::Camera::main()) colour = camera->backgroundColor();
    colour.a = 0.0f;
    img->SetColor(colour);
    SetAlpha(0.0f);
    inTime = ClampTime(inTime);
    outTime = ClampTime(outTime);

    platform::Ref<UIFade> self(this);
    auto getter = [self] { return self && self->image ? self->image->color().a : 0.0f; };
    auto setter = [self](float a) {
        if (self) self->SetAlpha(a);
    };
    inAnim = platform::Tweens::To(getter, setter, 1.0f, inTime).SetTarget(*img);
    inAnim.OnComplete([self, getter, setter, outTime, action = std::move(action)] {
        if (action) action();
        // The action may have destroyed the curtain or its image, so both are checked again.
        UIFade* fade = self.Get();
        if (!fade || !fade->image) return;
        fade->outAnim =
            platform::Tweens::To(getter, setter, 0.0f, outTime).SetDelay(kOutDelay).SetTarget(*fade->image.Get());
    });
}

}  // namespace TavoBasic::UI
