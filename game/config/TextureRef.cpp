// Lazy texture loading for configuration records.
#include "game/config/TextureRef.h"

#include "platform/render/PngCodec.h"
#include "platform/render/Texture2D.h"
#include "platform/resources/Resources.h"

// Get() tries the load once and remembers the attempt in m_Tried, so a failed or empty path is not
// retried; Set() marks it tried so that Get() returns the given texture.
std::shared_ptr<platform::Texture2D> TextureRef::Get() const {
    if (!m_Tried) {
        m_Tried = true;
        if (!path.empty()) {
            platform::RegisterPngLoader();
            m_Texture = platform::Resources::Load<platform::Texture2D>(path);
        }
    }
    return m_Texture;
}

void TextureRef::Set(std::shared_ptr<platform::Texture2D> texture) {
    m_Texture = std::move(texture);
    m_Tried = true;
}
