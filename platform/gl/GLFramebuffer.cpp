// Framebuffer objects with renderbuffer attachments; glReadPixels rows are bottom first already.
#include "platform/gl/GLFramebuffer.h"

#include <algorithm>

#include <GLES3/gl3.h>

#include "platform/log/Log.h"
#include "platform/render/PngCodec.h"

namespace platform {

// Owns a framebuffer object with a colour and a depth renderbuffer, and copies drawn pixels back
// to the CPU. The constructor leaves the new framebuffer bound, and the member read-backs bind it
// again and leave it so. ReadPixels and ReadTexture keep the alpha that was drawn, while SavePng
// goes through ReadBoundPicture, which works on whatever framebuffer is bound and makes alpha
// opaque.
GLFramebuffer::GLFramebuffer(int width, int height) : m_Width(width), m_Height(height) {
    glGenFramebuffers(1, &m_Framebuffer);
    glGenRenderbuffers(1, &m_Color);
    glGenRenderbuffers(1, &m_Depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    m_Complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!m_Complete)
        Log::Error("offscreen picture " + std::to_string(width) + "x" + std::to_string(height) +
                   " is incomplete (status 0x" + std::to_string(status) + ")");
}

GLFramebuffer::~GLFramebuffer() {
    glDeleteFramebuffers(1, &m_Framebuffer);
    glDeleteRenderbuffers(1, &m_Color);
    glDeleteRenderbuffers(1, &m_Depth);
}

void GLFramebuffer::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer); }

std::vector<Color32> GLFramebuffer::ReadPixels() const {
    // Widened to size_t before multiplying, so that the product is not computed in int.
    std::vector<Color32> pixels(static_cast<size_t>(m_Width) * m_Height);
    Bind();
    // Rows are written without padding, so they match the vector's layout whatever pack alignment
    // was set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::shared_ptr<Texture2D> GLFramebuffer::ReadTexture() const {
    auto texture = std::make_shared<Texture2D>(m_Width, m_Height, TextureFormat::RGBA32, false);
    texture->SetPixels32(ReadPixels());
    texture->Apply(false);
    return texture;
}

bool GLFramebuffer::SavePng(const std::string& file, std::string* error) const {
    // ReadBoundPicture reads the current binding, so this picture has to be bound first.
    Bind();
    return platform::SavePng(*ReadBoundPicture(0, 0, m_Width, m_Height), file, error);
}

std::shared_ptr<Texture2D> ReadBoundPicture(int x, int y, int width, int height) {
    // Negative sizes count as zero, which gives an empty vector and skips the read.
    std::vector<Color32> pixels(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!pixels.empty()) glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Whatever alpha the blending left behind, the screen shows opaque colour.
    for (Color32& p : pixels) p.a = 255;
    // The texture is at least 1x1 even for an empty rectangle: a request for 0x20 gives a 1x20
    // texture whose pixels are not set here. The result is never null, which SavePng relies on
    // when it dereferences it.
    auto picture = std::make_shared<Texture2D>(std::max(width, 1), std::max(height, 1), TextureFormat::RGBA32, false);
    if (!pixels.empty()) picture->SetPixels32(pixels);
    picture->Apply(false);
    return picture;
}

}  // namespace platform
