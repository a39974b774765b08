// The screen glow's passes: back buffer into a 512 x 512 copy, that into
// 256 x 256, the glow-clip shader keeps the bright parts, two blur passes of
// the glow-effect shader (four taps each, along the two quads' directions),
// and the global canvas stretches the result over the display.
#include "engine/fx/screen_glow.h"

#include "engine/device/display_mode.h"
#include "engine/device/effect_targets.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/effect_canvas.h"
#include "engine/ui2d/canvas.h"

namespace {

constexpr i32 kBackBufferFormat = 0;
// The targets that hold the bright parts keep how far each pixel stands out
// in alpha, which the overlay's blend reads: a back buffer's format may have
// no alpha (X8R8G8B8), so they take A8R8G8B8.
constexpr i32 kGlowFormat = 1;
constexpr u32 kQuadBlendMode = 32;
constexpr u32 kClipStageMode = 32;
// The glow-effect programs: 256 in bits 8..23 spreads the four taps by
// 1/256 each, the low byte picks the direction.
constexpr u32 kBlurStageMode = 0x3000001 | (256u << 8);
// Over the frame by the glow's alpha, with neither depth nor alpha test:
// the canvas draws after the city, whose depth buffer would hide the
// overlay, and a faint halo's alpha lies below any alpha reference.
constexpr u32 kOverlayBlendMode = 3;
constexpr u32 kOverlayAlpha = 128;
// The overlay's colour and alpha are the glow's times the tint (index 2 of
// the canvas's stage choices modulates by the vertex colour).
constexpr DrawModes kOverlayModes = {2, 2, 0};
constexpr float kTintLow = 150.0f, kTintHigh = 250.0f;
constexpr float kWorkPictureV = 0.75f;

EffectQuad glow_quad(u32 stage_mode, TextureRenderTarget* source) {
    EffectQuad q;
    q.width = ScreenGlow::kWorkWidth;
    q.height = ScreenGlow::kWorkHeight;
    q.v_bottom = kWorkPictureV;
    q.blend_mode = kQuadBlendMode;
    q.stage_mode = stage_mode;
    q.filter_preset = 0;
    for (TextureBase*& t : q.textures) t = source;
    return q;
}

// Two blur quads over the same rectangle, directions `first` and `first + 1`.
void blur_pass(Canvas2D* canvas, TextureRenderTarget* target, TextureRenderTarget* source, u32 first) {
    if (!set_texture_target(target)) return;
    const EffectQuad quads[2] = {glow_quad(kBlurStageMode + first - 1, source),
                                 glow_quad(kBlurStageMode + first, source)};
    draw_effect_quads(canvas, quads, 2);
}

u8 tint_byte(float v) {
    const float t = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    return u8(kTintLow + t * (kTintHigh - kTintLow));
}

}  // namespace

u32 ScreenGlow::tint() {
    u8 r = u8(kTintHigh), g = u8(kTintHigh), b = u8(kTintHigh);
    if (const VertexShaderSet* set = sys3d.vertex_shader_set) {
        r = tint_byte(set->scatter.sun_color[0]);
        g = tint_byte(set->scatter.sun_color[1]);
        b = tint_byte(set->scatter.sun_color[2]);
    }
    return kOverlayAlpha << 24 | u32(r) << 16 | u32(g) << 8 | b;
}

void ScreenGlow::create() {
    if (created || !sys3d.device) return;
    // T0 is a plain copy of the frame; T1..T3 hold the glow.
    for (i32 i = 0; i < 4; ++i) {
        work[i] = texture_manager.create_render_target();
        if (work[i]) work[i]->create(kWorkSide, kWorkSide, 1, i == 0 ? kBackBufferFormat : kGlowFormat);
    }
    copy = texture_manager.create_render_target();
    if (copy) copy->create(kCopySide, kCopySide, 1, kBackBufferFormat);
    canvas = create_effect_canvas();
    if (canvas) canvas->set_clear(1, 0, 0);
    created = 1;
}

void ScreenGlow::release() {
    for (TextureRenderTarget*& t : work) {
        if (t) texture_manager.release(t);
        t = nullptr;
    }
    if (copy) texture_manager.release(copy);
    copy = nullptr;
    destroy_effect_canvas(canvas);
    created = 0;
}

void ScreenGlow::render() {
    // The clip and blur passes are pixel shaders; the stage programs alone
    // would lay a blurred copy of the whole frame over it.
    if (!sys3d.has_ps20_four_textures() || !sys3d.pixel_shader_pool) return;
    create();
    if (!canvas || !sys3d.back_buffer) return;
    SavedTargets saved;
    saved.save();
    const RECT copied = {0, 0, kCopySide, kCopySide * 3 / 4};
    copy_into_texture(sys3d.back_buffer, nullptr, copy, &copied, D3DTEXF_NONE);
    if (IDirect3DSurface9* copy_surface = texture_surface(copy)) {
        const RECT whole = {0, 0, kWorkSide, kWorkSide};
        copy_into_texture(copy_surface, nullptr, work[0], &whole, D3DTEXF_NONE);
        copy_surface->Release();
    }

    sys3d.device->SetDepthStencilSurface(nullptr);
    if (set_texture_target(work[1])) draw_effect_quad(canvas, glow_quad(kClipStageMode, work[0]));
    blur_pass(canvas, work[2], work[1], 1);
    blur_pass(canvas, work[3], work[2], 3);
    saved.restore();
    saved.release();

    ImageOptions image;
    image.colour = tint();
    image.modes = kOverlayModes;
    image.src_x1 = 0;
    image.src_y1 = 0;
    image.src_x2 = kWorkWidth - 1;
    image.src_y2 = kWorkHeight - 1;
    ::canvas.put_texture_alt(0, 0, i16(current_display_mode.width - 1), i16(current_display_mode.height - 1), 0,
                             work[3], i32(kOverlayBlendMode), image);
}
