#pragma once
// The present pass: the back buffer scaled to the window, through the
// gamma ramp as a lookup table, with the device cursor drawn on top. A back
// buffer the window's size without a gamma table is copied, not drawn: on
// a software rasteriser the copy costs a fraction of a textured quad, and
// the loading screen presents dozens of frames before the game starts.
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
    // The program drawing the image with or without the gamma table, linked
    // on first use (most runs never need the table, many never draw).
    const Program& image_program(bool with_ramp);
    // The vertex stage and `fragment_source`, its units set.
    static Program link(const char* fragment_source);
    // The source one to one into the bound draw framebuffer.
    void copy(const PresentSource& source, bool bottom_up);
    // Uploads the ramp when it differs from the one GL has.
    void use_ramp(const D3DGAMMARAMP& ramp);
    // Re-makes the cursor's texture when its image changed.
    void use_cursor(const CursorState& cursor);

    bool started = false;
    // Without and with the gamma table.
    Program plain, ramped;
    GLuint vao = 0;
    GLuint read_framebuffer = 0;  // holds the source for a copy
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
