// An OpenGL ES 3 context without a window or an X server: EGL on Mesa's surfaceless platform
// (llvmpipe where there is no GPU). Headless pictures and the GL tests draw through it.
#pragma once

#include <memory>
#include <string>

namespace platform {

class EglContext {
public:
    enum class Failure {
        None,
        NoDevice,  // no EGL display could be opened at all: there is no GL here
        NoContext  // a display exists but gave no GLES 3 context
    };

    // Creates the context and makes it current on this thread. Null on failure, with a one-line
    // reason in `error` and the kind of failure in `failure` when given.
    static std::unique_ptr<EglContext> Create(std::string* error = nullptr, Failure* failure = nullptr);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool MakeCurrent();
    // GL_RENDERER of the context (for example "llvmpipe (LLVM 15.0.6, 256 bits)").
    const std::string& renderer() const { return m_Renderer; }

private:
    EglContext() = default;

    void* m_Display = nullptr;  // EGLDisplay
    void* m_Context = nullptr;  // EGLContext
    std::string m_Renderer;
};

}  // namespace platform
