// PNG files to and from 2D textures, and the ".png" loader of the resource system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture2D.h"

namespace platform {

class Texture;

// What a decoder accepts. A file's header states its size, but nothing is allocated from that claim:
// rows are decoded one at a time into a buffer that grows with what was really decoded, and these
// limits refuse images no content of ours would be (a hostile 69-byte file can claim 16384 x 16384).
struct PngLimits {
    uint32_t maxWidth = 16384;
    uint32_t maxHeight = 16384;
    uint64_t maxPixels = uint64_t{8192} * 8192;
};
// The limits LoadPng, DecodePng and the resource loader use unless told otherwise (any thread reads;
// set them at start-up).
void SetPngLimits(const PngLimits& limits);
PngLimits GetPngLimits();

// Reads any PNG (palette, grey, 16-bit and interlaced ones are expanded to 8-bit RGBA). The image is
// flipped so that row 0 is the bottom row, as texture rows are. The texture is readable, named after
// the file without extension. Null on failure, with the reason in `error` when given. The file is
// streamed, not read whole.
std::shared_ptr<Texture2D> LoadPng(const std::string& file, std::string* error = nullptr,
                                   const PngLimits* limits = nullptr);
// Decodes PNG bytes held in memory.
std::shared_ptr<Texture2D> DecodePng(const unsigned char* data, size_t size, std::string* error = nullptr,
                                     const PngLimits* limits = nullptr);

// Encodes the image of any texture (render targets included) as 8-bit RGBA PNG bytes.
bool EncodePng(const Texture& texture, std::vector<uint8_t>& out, std::string* error = nullptr);
// Writes the image of any texture (render targets included, so a painted canvas can be saved) as
// 8-bit RGBA. The file is written next to its final name and renamed into place, so a failed write
// never leaves a truncated file behind.
bool SavePng(const Texture& texture, const std::string& file, std::string* error = nullptr);

// Registers the ".png" loader with Resources (idempotent).
void RegisterPngLoader();

}  // namespace platform
