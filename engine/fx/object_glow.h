#pragma once
// The object glow of a view: after the view has rendered normally, it
// renders again writing only alpha, so that only glowing objects leave a
// mask; the masked colour of the frame is blurred at 256 x 192 (every
// interval-th frame) and added over the frame. The pass number the scene
// and the material state read is the global `hdr_pass` (engine/scene).
#include "engine/base/types.h"
#include "engine/device/glow_state.h"

class Canvas2D;
class TextureRenderTarget;
class View;
struct SavedTargets;

// The object glow's passes, by the number in `hdr_pass`.
enum ObjectGlowPass : i32 {
    GLOW_PASS_NONE = 0,
    GLOW_PASS_NORMAL = 1,
    GLOW_PASS_MASK = 2,
    GLOW_PASS_PRODUCT = 3,
    GLOW_PASS_HBLUR = 4,
    GLOW_PASS_VBLUR = 5,
    GLOW_PASS_COMPOSITE = 6,
};

class ObjectGlow {
public:
    static constexpr i16 kWorkWidth = 256;
    static constexpr i16 kWorkHeight = 192;
    static constexpr i32 kWorkSide = 256;

    ~ObjectGlow() { release(); }

    // The construction values.
    void init();
    // Switching on needs the device's glow capability; false leaves the
    // glow off. Answers true otherwise.
    bool enable(bool on);
    // Renders the view with its glow into the current render target.
    void render(View* view, i32 detail_argument);
    void release();
    // Makes the targets and the canvas; false (nothing made) without a
    // back-buffer description.
    bool create();
    // Fills the shared weights and offsets from the module's density.
    void compute_weights();

    u8 enabled = 0;
    u8 created = 0;
    Canvas2D* canvas = nullptr;
    i16 work_width = 0, work_height = 0;
    i16 screen_width = 0, screen_height = 0;
    TextureRenderTarget* mask = nullptr;
    TextureRenderTarget* mask_copy = nullptr;
    TextureRenderTarget* colour_copy = nullptr;
    TextureRenderTarget* product = nullptr;
    TextureRenderTarget* hblur = nullptr;
    TextureRenderTarget* vblur = nullptr;
    // Red, green, blue, alpha; alpha is set before each composite.
    u8 glow_colour[4] = {};
    u8 composite = 0;

private:
    void render_normally(View* view, i32 detail_argument);
    void render_mask(View* view, i32 detail_argument);
    void run_blur_passes(const SavedTargets& saved);
    void draw_composite(const SavedTargets& saved);
};
