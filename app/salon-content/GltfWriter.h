// Writes a model as a glTF 2.0 binary file: the counterpart of platform/model/GltfReader, so that
// what the generator builds reads back as it was built.
#pragma once

#include <string>

#include "platform/model/ModelAsset.h"

// The .glb bytes of `asset` (mirrored into glTF's axes, textures embedded as PNG, one shared vertex
// list per mesh with an index list per material). The same asset always gives the same bytes.
// Empty with a message in `error` when it cannot be written (a texture that fails to encode).
std::string WriteGlb(const platform::ModelAsset& asset, std::string* error = nullptr);
