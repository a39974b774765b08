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
    struct Program {
        GLuint name = 0;
        GLint rect_at = -1;
    };

    void start();
    // The vertex stage with `fragment_source`, its units set.
    static Program link(GLuint vertex_shader, const char* fragment_source);
    // Uploads the ramp when it differs from the one GL has.
    void use_ramp(const D3DGAMMARAMP& ramp);
    // Re-makes the cursor's texture when its image changed.
    void use_cursor(const CursorState& cursor);

    bool started = false;
    // Without and with the gamma table.
    Program plain, ramped;
    GLuint vao = 0;
    GLuint gamma = 0;
    GLuint cursor_texture = 0;
    GLuint sampler = 0, nearest_sampler = 0;
    // The ramp in the gamma texture, and whether it is not the identity.
    D3DGAMMARAMP ramp_in_gl{};
    bool ramp_known = false;
    bool gamma_on = false;
    unsigned cursor_shape = 0;  // CursorState::shape in the texture, 0 none
};

}  // namespace plat::gl
