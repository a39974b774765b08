/*
 * Keeps one OpenGL context for the whole process and binds it, without a surface, to whichever
 * thread asks. The first request runs the setup and stores its outcome in a shared State; later
 * requests reuse that outcome, even a failure. A thread that already has the context current skips
 * the bind.
 */
#include "egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace plat::egl {
namespace {

struct State {
    bool tried = false;
    bool ok = false;
    const char* why = "";
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

State& state() {
    static State s;
    return s;
}

EGLDisplay open_display() {
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display) {
        EGLDisplay d = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY) return d;
    }
    // Reached when the extension is absent or its surfaceless platform gives no display.
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

bool create(State& s) {
    s.display = open_display();
    if (s.display == EGL_NO_DISPLAY) {
        s.why = "no EGL display";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(s.display, &major, &minor)) {
        s.why = "eglInitialize failed";
        return false;
    }
    // Must precede context creation: the bound API decides which kind of context EGL makes, and
    // its default is OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        s.why = "EGL offers no desktop OpenGL";
        return false;
    }
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // No config: the context only ever draws into framebuffer objects.
    s.context = eglCreateContext(s.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (s.context == EGL_NO_CONTEXT) {
        s.why = "no OpenGL 4.5 core context";
        return false;
    }
    return true;
}

}  // namespace

bool make_current(const char** why) {
    State& s = state();
    if (!s.tried) {
        // Set before the attempt, so a failed setup is never repeated.
        s.tried = true;
        s.ok = create(s);
    }
    // Every GL entry of the layer asks for the context; making it current
    // again costs the driver a flush, so only a thread without it does.
    if (s.ok && eglGetCurrentContext() != s.context &&
        !eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
        if (why) *why = "eglMakeCurrent failed";
        return false;
    }
    // After success this is the empty string, not null.
    if (why) *why = s.why;
    return s.ok;
}

}  // namespace plat::egl
