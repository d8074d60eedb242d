// The renderer's own programs: the UI program (images, fills, glyphs) and the stand-in that draws
// a material whose shader is missing or broken, so a fault shows as a plain surface, not a hole.
#pragma once

namespace platform::builtin {

extern const char* const kUIVertex;
extern const char* const kUIFragment;
// Texture times colour, with the same light as the game's surfaces.
extern const char* const kFallbackVertex;
extern const char* const kFallbackFragment;

}  // namespace platform::builtin
