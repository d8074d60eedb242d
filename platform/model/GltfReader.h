// Reading glTF 2.0 binary files (.glb) into a ModelAsset.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/model/ModelAsset.h"

namespace platform {

// Reads `file`. On failure returns null and sets `error` to a message that starts with the file and
// names what is wrong (unreadable, truncated, an accessor out of its buffer, a joint index past the
// skin, an image that is not PNG, ...). Never throws on bad bytes. Main thread (textures are made).
std::shared_ptr<ModelAsset> LoadGltfModel(const std::string& file, std::string* error = nullptr);
// The same for bytes in memory; `file` is only used in messages and as the asset's name.
std::shared_ptr<ModelAsset> ParseGltfModel(const unsigned char* data, size_t size, const std::string& file,
                                           std::string* error = nullptr);

}  // namespace platform
