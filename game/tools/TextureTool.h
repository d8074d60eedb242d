// Texture utilities of the coverage check: read-back of any texture, blending, the dominant colour.
#pragma once

#include <functional>
#include <memory>

#include <glm/vec4.hpp>

namespace platform {
class Texture;
class Texture2D;
}

struct TextureTool {
    // A new CPU-readable copy of any texture (render targets included); the caller owns it.
    static std::shared_ptr<platform::Texture2D> RenderTexture2Texture2D(const std::shared_ptr<platform::Texture>& texture);
    static void BlendTextureAsync(const std::shared_ptr<platform::Texture2D>& baseTex,
                                  const std::shared_ptr<platform::Texture2D>& subTex,
                                  std::function<void(std::shared_ptr<platform::Texture2D>)> res);
    static glm::vec4 ColorBlend(glm::vec4 baseColor, glm::vec4 BlendColor, float BlendFade);
    static glm::vec4 ReadBrushColor(const std::shared_ptr<platform::Texture2D>& baseTex);
};
