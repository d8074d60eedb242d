// A texture named by resource path inside a configuration record ({"path":"Texture/Mask/X"} in a
// file), loaded on first use through the resource system.
#pragma once

#include <memory>
#include <string>

#include "platform/serial/Fields.h"

namespace platform {
class Texture2D;
}

struct TextureRef {
    std::string path;  // empty: no texture

    // The texture, or null when the path is empty or names nothing loadable (the resource system
    // logs the file it could not read). Loaded once; copies made after the load share the texture.
    std::shared_ptr<platform::Texture2D> Get() const;
    bool empty() const { return path.empty(); }
    // Sets a texture made in code (tests, generated content); the path is kept for messages.
    void Set(std::shared_ptr<platform::Texture2D> texture);

    static constexpr auto Fields() { return platform::FieldList(SALON_FIELD(TextureRef, path)); }

private:
    mutable std::shared_ptr<platform::Texture2D> m_Texture;
    mutable bool m_Tried = false;
};
