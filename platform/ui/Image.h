// An image: a sprite drawn over the rectangle, optionally filled only in part (progress bars).
#pragma once

#include <memory>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace platform {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };

    const std::shared_ptr<Sprite>& sprite() const { return m_Sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_Sprite = std::move(sprite); }

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // Clamped to 0..1. Drawn only by a Filled image, but kept on any.
    float fillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);

    // Sizes the rectangle to the sprite's pixel size (scaled by the sprite's and the canvas's pixels
    // per unit). Does nothing without a sprite.
    void SetNativeSize();

    // The sprite quad; a Filled image with a horizontal or vertical fill draws only the filled part,
    // radial fills are drawn as the full quad (the renderer masks them by fillAmount).
    void PopulateMesh(std::vector<UIVertex>& out) const override;

private:
    std::shared_ptr<Sprite> m_Sprite;
    float m_FillAmount = 1.0f;
};

}  // namespace platform
