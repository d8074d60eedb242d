// Copies between textures and render targets (what the GPU would do with a full-screen pass).
#pragma once

#include <glm/vec2.hpp>

#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

namespace platform {

class Graphics {
public:
    // Draws `source` over the whole of `dest`: a straight copy when the sizes match, else a resample
    // by the source's filter mode. `scale` and `offset` map dest coordinates into the source's
    // (uv_src = uv_dst * scale + offset). A null dest is the screen and draws nothing here.
    static void Blit(const Texture& source, RenderTexture* dest, glm::vec2 scale = {1, 1}, glm::vec2 offset = {0, 0});
    // Copies the whole of `source` into `dest` when both have the same size; false otherwise.
    static bool CopyTexture(const Texture& source, Texture& dest);
};

}  // namespace platform
