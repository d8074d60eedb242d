// The game's shaders: one descriptor per shader in <content>/Shaders/*.json (name, properties with
// kinds and defaults, GLSL source files), registered by name with platform::Shader.
#pragma once

#include <string>

// Registers every shader described under `contentRoot`/Shaders; returns how many were registered.
// A descriptor that cannot be read is logged with its file and the field at fault, and skipped.
// Sources that are named but missing leave the shader's source empty (the renderer reports it).
int RegisterShaders(const std::string& contentRoot);
