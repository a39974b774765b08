#pragma once
// A surfaceless EGL context with OpenGL 4.5 core: rendering into framebuffer
// objects without any display or window, for tests and offline images.
namespace plat::egl {

// Creates the context on first use and makes it current on the calling
// thread. False (with the reason in `why`, if given) when no EGL device
// offers OpenGL 4.5 core; later calls answer the same.
bool make_current(const char** why = nullptr);

}  // namespace plat::egl
