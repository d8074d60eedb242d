// An offscreen picture: a framebuffer object with an 8-bit RGBA colour buffer and a depth buffer,
// and read-back of what was drawn into it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Color32.h"
#include "platform/render/Texture2D.h"

namespace platform {

// Needs a current GL context, which must outlive it.
class GLFramebuffer {
public:
    GLFramebuffer(int width, int height);
    ~GLFramebuffer();
    GLFramebuffer(const GLFramebuffer&) = delete;
    GLFramebuffer& operator=(const GLFramebuffer&) = delete;

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    // False when the driver refused the attachments (the reason is logged).
    bool complete() const { return m_Complete; }

    void Bind() const;
    // The picture, bottom row first (index = x + y * width), as texture rows are.
    std::vector<Color32> ReadPixels() const;
    std::shared_ptr<Texture2D> ReadTexture() const;
    // Writes the picture as PNG (written beside the name and renamed into place).
    bool SavePng(const std::string& file, std::string* error = nullptr) const;

private:
    int m_Width, m_Height;
    unsigned m_Framebuffer = 0, m_Color = 0, m_Depth = 0;
    bool m_Complete = false;
};

// Reads a rectangle of the bound framebuffer (a window's back buffer before it is shown, say) into
// a texture, bottom row first. Alpha is set opaque: a picture is what the screen shows.
std::shared_ptr<Texture2D> ReadBoundPicture(int x, int y, int width, int height);

}  // namespace platform
