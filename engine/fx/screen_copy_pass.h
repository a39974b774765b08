#pragma once
// A view's screen copy: at the end of the view's frame the device's render
// target is copied into a texture and drawn back over the view as one quad
// through a private canvas (a view of its own, whose scene holds the quad).
// A view owns at most one; switching it on also hands the on switch to the
// private view's extra shader flags, so the quad's draw can tell it apart.
#include "engine/base/types.h"
#include "engine/device/surface.h"

class Canvas2D;
class TextureRenderTarget;

class ScreenCopyPass {
public:
    ScreenCopyPass() = default;
    ~ScreenCopyPass() { release(); }
    ScreenCopyPass(const ScreenCopyPass&) = delete;
    ScreenCopyPass& operator=(const ScreenCopyPass&) = delete;

    // The texture (square, `width_` on a side) and the private view for a
    // width_ x height_ target; nothing when already created.
    void create(i32 width_, i32 height_);
    void set_enabled(i32 on_);
    bool is_ready() const { return created && on; }
    // Copies render target 0 into the texture and draws it back over the
    // current target.
    void run();
    // The end of the pass; the copy needs nothing more.
    void finish() {}
    void release();

    u8 created = 0;
    i32 on = 0;
    TextureRenderTarget* texture = nullptr;
    Canvas2D* view = nullptr;
    i32 width = -1, height = -1;
    // The target being copied, described for the private view while it draws.
    Surface frame_surface;
};
