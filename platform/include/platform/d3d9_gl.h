#pragma once
// The OpenGL backend of the Direct3D 9 layer, chosen by tests and offline
// tools regardless of VANTRELLO_VIDEO. Draws are rasterised by OpenGL 4.5
// core on a surfaceless EGL context; locks see the same bytes as under the
// headless backend: a target drawn on GL reads back when it is next locked,
// and memory changed by an unlock uploads when GL next uses it. The call
// log and fault injection of d3d9_headless.h keep working.
#include <vector>

#include "platform/d3d9types.h"
#include "platform/win_types.h"

namespace plat {

// Switches the layer to the GL backend. False, and the layer stays
// headless, when no EGL device offers OpenGL 4.5 core; `why` then names the
// reason (for a test's skip message).
bool d3d_use_egl_backend(const char** why = nullptr);
// Switches the layer to the GL backend drawing in `window`'s SDL window
// (an OpenGL 4.5 core context of its own; Present flips, scales and applies
// the gamma ramp there and swaps). For the "gl" video backend, after the main
// window is made and before the device is created. False when the window has
// no SDL window or no such context can be made; the layer stays as it was.
// The process then renders in that window's context for good.
bool d3d_use_window_gl_backend(HWND window);
// Back to the headless backend (GL objects are kept for a later switch).
void d3d_use_headless_backend();
// Programs compiled and linked since the process started.
unsigned d3d_gl_programs_built();

// Waits until GL has done all the work queued so far (for measurements: the
// rasteriser may still be drawing after a frame's calls return).
void d3d_gl_finish();

// Copies between memory and GL since the process started: surface images
// read back from GL, surface images uploaded, buffers uploaded (and the
// bytes those buffer uploads copied).
struct D3dGlTraffic {
    unsigned readbacks = 0;
    unsigned uploads = 0;
    unsigned buffer_uploads = 0;
    unsigned long buffer_bytes_uploaded = 0;
};
D3dGlTraffic d3d_gl_traffic();

// Without a display, Present draws into an offscreen "window" of this size
// (0 x 0: the back buffer's size) through the same pass as on screen:
// scaled, through the gamma ramp, with the device cursor.
void d3d_gl_set_window_size(UINT width, UINT height);
// Where a pointer stands over that window, in its pixels (inside false: off
// it, as at the start). A windowed device draws its cursor there, as it does
// at the window system's pointer in a real window.
void d3d_gl_set_window_pointer(bool inside, int x, int y);
// That window's pixels as A8R8G8B8, row 0 on top; false before a Present.
// With a real window (d3d_use_window_gl_backend), its client area as the
// window system shows it after the last Present's swap.
bool d3d_gl_window_pixels(std::vector<DWORD>* argb, UINT* width, UINT* height);

}  // namespace plat
