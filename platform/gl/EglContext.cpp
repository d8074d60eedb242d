// EGL surfaceless display, a GLES 3 context, no surface (drawing goes to framebuffer objects).
#include "platform/gl/EglContext.h"

#include <cstring>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

namespace platform {

namespace {

// Opens Mesa's surfaceless display, makes an OpenGL ES 3 context on it and releases both again.
// Create runs in a fixed order (display, API binding, config, context, make current), and the
// first step that fails ends it with a reason and a kind of failure. The EglContext object takes
// over the display once it is initialized, so later failures clean up through the destructor.
// Error text comes from eglGetError, which tells how the latest EGL call on this thread ended.
std::string EglErrorText() {
    const EGLint code = eglGetError();
    switch (code) {
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        default: {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "EGL error 0x%04x", static_cast<unsigned>(code));
            return buffer;
        }
    }
}

// Matches whole names in a space-separated list: strstr finds a candidate, then both neighbours
// must be a space or an end of the list. Looking for "EGL_A" in "EGL_AB EGL_A" rejects the first
// hit and accepts the second. A null list, which eglQueryString returns on failure, contains
// nothing.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

EGLDisplay OpenSurfacelessDisplay() {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
    // An extension's entry point has to be looked up at run time; a null result is treated like a
    // missing platform.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

std::unique_ptr<EglContext> EglContext::Create(std::string* error, Failure* failure) {
    auto fail = [&](Failure kind, const std::string& why) -> std::unique_ptr<EglContext> {
        if (error) *error = why;
        if (failure) *failure = kind;
        return nullptr;
    };
    if (failure) *failure = Failure::None;

    EGLDisplay display = OpenSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY)
        return fail(Failure::NoDevice, "no EGL device: the surfaceless platform is not available (install libegl-mesa0 and libgl1-mesa-dri)");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return fail(Failure::NoDevice, "no EGL device: eglInitialize failed (" + EglErrorText() + ")");

    std::unique_ptr<EglContext> context(new EglContext());
    context->m_Display = display;  // from here the destructor terminates the display

    // The API binding decides which kind of context eglCreateContext makes, so it comes first. The
    // message is built before the destructor's own EGL calls run, so they cannot overwrite the
    // error code.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(Failure::NoContext, "EGL cannot bind OpenGL ES (" + EglErrorText() + ")");
    // Drawing goes to framebuffer objects; the config only has to give a GLES 3 context. The
    // surface type defaults to windows, which a surfaceless display has none of.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        // With no matching config, a context can still be created without one if the display has
        // this extension.
        if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context"))
            return fail(Failure::NoContext, "EGL has no OpenGL ES 3 configuration (" + EglErrorText() + ")");
        config = nullptr;  // EGL_NO_CONFIG_KHR
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext gl = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (gl == EGL_NO_CONTEXT) return fail(Failure::NoContext, "EGL cannot create an OpenGL ES 3 context (" + EglErrorText() + ")");
    // Stored before MakeCurrent, which reads it, and so that the destructor frees it if that call
    // fails.
    context->m_Context = gl;
    if (!context->MakeCurrent()) return fail(Failure::NoContext, "EGL cannot make the context current (" + EglErrorText() + ")");
    // Needs the context to be current. A null answer leaves the name empty and does not count as
    // failure.
    if (const GLubyte* name = glGetString(GL_RENDERER)) context->m_Renderer = reinterpret_cast<const char*>(name);
    return context;
}

bool EglContext::MakeCurrent() {
    return eglMakeCurrent(static_cast<EGLDisplay>(m_Display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(m_Context)) == EGL_TRUE;
}

EglContext::~EglContext() {
    auto display = static_cast<EGLDisplay>(m_Display);
    if (!display) return;
    // Released first, because eglDestroyContext only marks a context for deletion while it is
    // current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_Context) eglDestroyContext(display, static_cast<EGLContext>(m_Context));
    eglTerminate(display);
}

}  // namespace platform
