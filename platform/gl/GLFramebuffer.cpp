// Framebuffer objects with renderbuffer attachments; glReadPixels rows are bottom first already.
#include "platform/gl/GLFramebuffer.h"

#include <GLES3/gl3.h>

#include "platform/log/Log.h"
#include "platform/render/PngCodec.h"

namespace platform {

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
    std::vector<Color32> pixels(static_cast<size_t>(m_Width) * m_Height);
    Bind();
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
    auto picture = ReadTexture();
    // Pictures are opaque: what the screen shows, whatever alpha the blending left behind.
    Color32* p = picture->MutableRawPixels();
    for (size_t i = 0; i < picture->PixelCount(); ++i) p[i].a = 255;
    return platform::SavePng(*picture, file, error);
}

}  // namespace platform
