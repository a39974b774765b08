#pragma once
// The present pass: the back buffer scaled to the window, through the
// gamma ramp as a lookup table, with the device cursor drawn on top.
#include <GL/glcorearb.h>

#include "platform/d3d9_headless.h"

namespace plat::gl {

struct PresentSource {
    GLuint texture;  // 2D, row 0 on top
    UINT width;
    UINT height;
};

class PresentPass {
public:
    // Draws into the bound draw framebuffer of width x height. `bottom_up`:
    // the framebuffer is a window's (row 0 at the bottom). `cursor` may be
    // null (not drawn).
    void run(const PresentSource& source, const D3DGAMMARAMP& ramp, const CursorState* cursor, int width, int height,
             bool bottom_up);

private:
    void start();
    bool started = false;
    GLuint program = 0;
    GLuint vao = 0;
    GLuint gamma = 0;
    GLuint cursor_texture = 0;
    GLuint sampler = 0;
};

}  // namespace plat::gl
