// PNG files to and from 2D textures, and the ".png" loader of the resource system.
#pragma once

#include <memory>
#include <string>

#include "platform/render/Texture2D.h"

namespace platform {

class Texture;

// Reads any PNG (palette, grey, 16-bit and interlaced ones are expanded to 8-bit RGBA). The image is
// flipped so that row 0 is the bottom row, as texture rows are. The texture is readable, named after
// the file without extension. Null on failure, with the reason in `error` when given.
std::shared_ptr<Texture2D> LoadPng(const std::string& file, std::string* error = nullptr);
// Decodes PNG bytes held in memory.
std::shared_ptr<Texture2D> DecodePng(const unsigned char* data, size_t size, std::string* error = nullptr);

// Writes the image of any texture (render targets included, so a painted canvas can be saved) as
// 8-bit RGBA. The file is written next to its final name and renamed into place, so a failed write
// never leaves a truncated file behind.
bool SavePng(const Texture& texture, const std::string& file, std::string* error = nullptr);

// Registers the ".png" loader with Resources (idempotent).
void RegisterPngLoader();

}  // namespace platform
