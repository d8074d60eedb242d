// A sprite: a region of a texture drawn by an Image, with its pivot and pixels-per-unit.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/render/Texture2D.h"
#include "platform/resources/Asset.h"
#include "platform/ui/Rect.h"

namespace platform {

class Sprite : public Asset {
public:
    Sprite() = default;
    // The whole texture (or `region`, in pixels) as a sprite with its pivot in the middle.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect region = {},
                                          glm::vec2 pivot = glm::vec2(0.5f), float pixelsPerUnit = 100.0f) {
        auto sprite = std::make_shared<Sprite>();
        if (texture && region.width <= 0 && region.height <= 0)
            region = Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
        sprite->texture = std::move(texture);
        sprite->rect = region;
        sprite->pivot = pivot;
        sprite->pixelsPerUnit = pixelsPerUnit;
        return sprite;
    }

    std::shared_ptr<Texture2D> texture;  // may be null for a sprite that only has a size (tests)
    Rect rect;                           // in texture pixels
    glm::vec2 pivot{0.5f};               // 0..1 within rect
    float pixelsPerUnit = 100.0f;
    glm::vec4 border{0.0f};  // left, bottom, right, top in pixels (sliced images)
};

}  // namespace platform
