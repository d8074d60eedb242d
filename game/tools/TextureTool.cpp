// Placeholder bodies: to be written.
#include "game/tools/TextureTool.h"
#include "platform/render/Texture2D.h"

std::shared_ptr<platform::Texture2D> TextureTool::RenderTexture2Texture2D(const std::shared_ptr<platform::Texture>&) { return nullptr; }
void TextureTool::BlendTextureAsync(const std::shared_ptr<platform::Texture2D>&, const std::shared_ptr<platform::Texture2D>&, std::function<void(std::shared_ptr<platform::Texture2D>)>) {}
glm::vec4 TextureTool::ColorBlend(glm::vec4 baseColor, glm::vec4, float) { return baseColor; }
glm::vec4 TextureTool::ReadBrushColor(const std::shared_ptr<platform::Texture2D>&) { return glm::vec4(0.0f); }
