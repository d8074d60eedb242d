// Image: native size and fill geometry.
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void Image::SetFillAmount(float amount) { m_FillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!m_Sprite || !rt) return;
    float referencePpu = 100.0f;
    if (Canvas* c = canvas()) referencePpu = c->rootCanvas()->referencePixelsPerUnit;
    // With 200 pixels per unit against a reference of 100, ppu is 2 and a 300 x 100 sprite becomes
    // 150 x 50. A sprite value of zero or less falls back to one unit per pixel.
    float ppu = m_Sprite->pixelsPerUnit > 0 ? m_Sprite->pixelsPerUnit / referencePpu : 1.0f;
    glm::vec2 size = m_Sprite->rect.size() / ppu;
    // The anchors are brought together first, so that the size delta alone sets the size.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(size);
}

void Image::PopulateMesh(std::vector<UIVertex>& out) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    glm::vec4 c = color();
    c.a *= CanvasGroup::AlphaOf(gameObject());
    glm::vec2 uvMin{0, 0}, uvMax{1, 1};
    // Sprite rectangles are in pixels and are divided by the texture size. Without a usable
    // texture the full 0..1 range stays, which also avoids dividing by zero.
    if (m_Sprite && m_Sprite->texture && m_Sprite->texture->width() > 0 && m_Sprite->texture->height() > 0) {
        glm::vec2 texSize(m_Sprite->texture->width(), m_Sprite->texture->height());
        uvMin = m_Sprite->rect.min() / texSize;
        uvMax = m_Sprite->rect.max() / texSize;
    }
    glm::vec2 min = r.min(), max = r.max();
    if (type == Type::Filled && (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical)) {
        // Nothing is appended for an empty bar.
        if (m_FillAmount <= 0) return;
        int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        // Position and uv are cut by the same fraction, so the sprite is cropped and not squeezed.
        // For x from 0 to 200 and a fill of 0.25, origin 0 draws 0 to 50 and any other origin
        // draws 150 to 200.
        float span = (max[axis] - min[axis]) * m_FillAmount;
        float uvSpan = (uvMax[axis] - uvMin[axis]) * m_FillAmount;
        if (fillOrigin == 0) {
            max[axis] = min[axis] + span;
            uvMax[axis] = uvMin[axis] + uvSpan;
        } else {
            min[axis] = max[axis] - span;
            uvMin[axis] = uvMax[axis] - uvSpan;
        }
    }
    AddQuad(out, min, max, uvMin, uvMax, c);
}

}  // namespace platform
