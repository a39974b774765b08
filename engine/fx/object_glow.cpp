// The object glow: the view's normal render, a second render that only
// glowing objects write (alpha only) into a mask, the masked frame blurred
// at 256 x 192 through the glow blur shaders, and the blur added over the
// frame at the glow's strength.
#include "engine/fx/object_glow.h"

#include <initializer_list>

#include "engine/app/config.h"
#include "engine/device/effect_targets.h"
#include "engine/device/hdr_pipeline.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/effect_canvas.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"

namespace {

// Red, green, blue, alpha, in the order init() copies them to glow_colour. The alpha of 100 does
// not reach the screen: draw_composite() writes its own before it packs the tint.
constexpr u8 kConstructedColour[4] = {250, 250, 250, 100};
constexpr u32 kAlphaOnly = D3DCOLORWRITEENABLE_ALPHA;
constexpr u32 kAllChannels =
    D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA;
constexpr u32 kUnknownState = 0xFFFFFFFFu;
constexpr float kWorkPictureV = 0.75f;  // the top 256 x 192 of a 256 x 256 target
constexpr i32 kFirstShadowQuality = 1, kLastShadowQuality = 4;
constexpr i32 kFormatA8R8G8B8 = 1;
constexpr i32 kFormatA8 = 9;

TextureRenderTarget* make_target(i32 w, i32 h, i32 format_code) {
    TextureRenderTarget* t = texture_manager.create_render_target();
    if (t) t->create(w, h, 1, format_code);
    return t;
}

// Takes the pointer by reference so that the member itself becomes null; a second release() then
// finds nothing to give back.
void release_target(TextureRenderTarget*& t) {
    if (t) texture_manager.release(t);
    t = nullptr;
}

// Leaves the target bound, so the caller must save its own targets first and restore them after
// the last clear, as create() does.
void clear_black(TextureRenderTarget* t) {
    if (set_texture_target(t)) sys3d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
}

// The shape shared by the three work passes: a 256 x 192 quad reading the top 192 / 256 = 0.75 of
// its source. The passes differ in their mode pair and textures.
EffectQuad work_quad(u32 blend, u32 stage, TextureBase* t0, TextureBase* t1 = nullptr) {
    EffectQuad q;
    q.width = ObjectGlow::kWorkWidth;
    q.height = ObjectGlow::kWorkHeight;
    q.v_bottom = kWorkPictureV;
    q.blend_mode = blend;
    q.stage_mode = stage;
    q.filter_preset = 1;
    q.textures[0] = t0;
    q.textures[1] = t1;
    return q;
}

}  // namespace

void ObjectGlow::init() {
    for (i32 i = 0; i < 4; ++i) glow_colour[i] = kConstructedColour[i];
}

// Does nothing when the targets already exist. The mask gets the back buffer's size because the
// scene is rendered into it; the other five are the small work squares.
bool ObjectGlow::create() {
    if (created) return true;
    if (!sys3d.device || !sys3d.back_buffer) return false;
    D3DSURFACE_DESC desc{};
    if (sys3d.back_buffer->GetDesc(&desc) != D3D_OK) return false;
    work_width = kWorkWidth;
    work_height = kWorkHeight;
    mask_copy = make_target(kWorkSide, kWorkSide, kFormatA8R8G8B8);
    colour_copy = make_target(kWorkSide, kWorkSide, kFormatA8R8G8B8);
    product = make_target(kWorkSide, kWorkSide, kFormatA8R8G8B8);
    hblur = make_target(kWorkSide, kWorkSide, kFormatA8R8G8B8);
    vblur = make_target(kWorkSide, kWorkSide, kFormatA8R8G8B8);
    mask = make_target(i32(desc.Width), i32(desc.Height), kFormatA8);
    screen_width = i16(desc.Width);
    screen_height = i16(desc.Height);
    canvas = create_effect_canvas();

    SavedTargets saved;
    saved.save();
    // The clears touch colour only. With no depth surface bound, its size cannot clash with that
    // of the targets.
    sys3d.device->SetDepthStencilSurface(nullptr);
    for (TextureRenderTarget* t : {mask_copy, colour_copy, product, hblur, vblur, mask}) clear_black(t);
    saved.restore();
    saved.release();

    object_glow_state.weights = GlowBlurWeights{};
    object_glow_state.mean = 0.0f;
    object_glow_state.deviation = 0.8f;
    object_glow_state.scale = 0.45f;
    // Runs after the targets are made and the three density values are set, because it divides by
    // target sizes and reads those values.
    compute_weights();
    created = 1;
    return true;
}

// Tap 4 is the centre. Tap 0 takes the density at -4 / 4 = -1.0 and reads four texels before the
// pixel, -4 / 256 = -0.015625 in texture units. Both directions share the weight; the offsets
// differ in the size they divide by. Without the targets the old weights stay.
void ObjectGlow::compute_weights() {
    if (!hblur || !vblur || !mask_copy) return;
    ObjectGlowState& s = object_glow_state;
    for (i32 i = 0; i < GlowBlurWeights::kTaps; ++i) {
        const float g = normal_density(float(i - 4) / 4.0f, s.mean, s.deviation) * s.scale;
        s.weights.h_offsets[i] = float(i - 4) / float(mask_copy->width);
        s.weights.h_weights[i] = g;
        s.weights.v_offsets[i] = float(i - 4) / float(hblur->height);
        s.weights.v_weights[i] = g;
    }
}

// A refusal for lack of the shader capability leaves `enabled` as it was. If create() fails,
// `enabled` is still set, and render() draws the plain view while `created` is 0.
bool ObjectGlow::enable(bool on) {
    if (on) {
        if (!sys3d.has_ps20_four_textures()) return false;
        if (!created) create();
        // A full counter makes the next glowing frame blur afresh instead of adding whatever
        // picture vblur holds.
        object_glow_state.counter = object_glow_state.interval;
    }
    enabled = on ? 1 : 0;
    return true;
}

void ObjectGlow::release() {
    for (TextureRenderTarget** t : {&mask, &mask_copy, &colour_copy, &product, &hblur, &vblur}) release_target(*t);
    destroy_effect_canvas(canvas);
    created = 0;
}

void ObjectGlow::render_normally(View* view, i32 detail_argument) {
    const i32 quality = game_config.quality_level;
    if (quality >= kFirstShadowQuality && quality <= kLastShadowQuality)
        view->render_with_shadows(detail_argument);
    else
        view->render(detail_argument);
}

// The view's shadow use, depth clearing and viewport are borrowed for this render and put back
// afterwards. A return added between the two halves would leave the view with the mask's settings.
void ObjectGlow::render_mask(View* view, i32 detail_argument) {
    if (!set_texture_target(mask)) return;
    sys3d.set_colorwriteenable(kAlphaOnly);
    sys3d.set_lighting(0);
    sys3d.set_alphablendenable(0);
    if (sys3d.render_states[RS_separatealphablendenable] != kUnknownState) sys3d.set_separatealphablendenable(0);
    const u8 shadow_use = view->get_shadow_use();
    const u8 clear_depth = view->clear_depth;
    const i32 x1 = view->x1, y1 = view->y1, x2 = view->x2, y2 = view->y2;
    view->set_shadow_use(0);
    view->clear_depth = 0;
    // The corners are inclusive, hence the minus one: a mask 800 wide ends at 799.
    view->set_viewport(nullptr, nullptr, 0, 0, mask->width - 1, mask->height - 1);
    // Must be set before the render, since the scene and the material state read the pass number
    // while drawing.
    hdr_pass = GLOW_PASS_MASK;
    view->render(detail_argument);
    view->set_shadow_use(shadow_use);
    view->clear_depth = clear_depth;
    view->set_viewport(nullptr, nullptr, x1, y1, x2, y2);
    sys3d.set_colorwriteenable(kAllChannels);
}

// Each pass reads what the one before it wrote: the copies feed product, product feeds hblur,
// hblur feeds vblur. The order is therefore fixed, and `hdr_pass` changes before each draw.
void ObjectGlow::run_blur_passes(const SavedTargets& saved) {
    IDirect3DDevice9* device = sys3d.device;
    device->SetDepthStencilSurface(nullptr);
    canvas->set_clear(1, 0, 0);
    hdr_pass = GLOW_PASS_PRODUCT;
    const RECT work = {0, 0, kWorkWidth, kWorkHeight};
    copy_into_texture(saved.target, nullptr, colour_copy, &work, D3DTEXF_LINEAR);
    if (IDirect3DSurface9* mask_surface = texture_surface(mask)) {
        copy_into_texture(mask_surface, nullptr, mask_copy, &work, D3DTEXF_LINEAR);
        // texture_surface() hands over a reference, which must be given back here.
        mask_surface->Release();
    }
    // The shaders get a pointer to the shared weights, not a copy, so later changes by
    // compute_weights() show through it.
    if (sys3d.pixel_shader_pool) sys3d.pixel_shader_pool->glow_weights = &object_glow_state.weights;

    EffectQuad product_quad = work_quad(44, 57, mask_copy, colour_copy);
    product_quad.tint = true;
    product_quad.tint_colour = 0;
    if (set_texture_target(product)) draw_effect_quad(canvas, product_quad);
    hdr_pass = GLOW_PASS_HBLUR;
    if (set_texture_target(hblur)) draw_effect_quad(canvas, work_quad(45, 58, product));
    hdr_pass = GLOW_PASS_VBLUR;
    if (set_texture_target(vblur)) draw_effect_quad(canvas, work_quad(46, 59, hblur));
}

void ObjectGlow::draw_composite(const SavedTargets& saved) {
    hdr_pass = GLOW_PASS_COMPOSITE;
    composite = 1;
    // Truncated, not rounded: a strength of 0.5 gives 127. With the constructed colour the tint
    // below then packs to 0x7FFAFAFA.
    glow_colour[3] = u8(kObjectGlowStrength * 255.0f);
    EffectQuad q;
    q.width = screen_width;
    q.height = screen_height;
    q.v_bottom = kWorkPictureV;
    q.blend_mode = 47;
    q.stage_mode = 60;
    q.filter_preset = 1;
    q.textures[0] = vblur;
    q.tint = true;
    q.tint_colour = u32(glow_colour[3]) << 24 | u32(glow_colour[0]) << 16 | u32(glow_colour[1]) << 8 | glow_colour[2];
    sys3d.device->SetRenderTarget(0, saved.target);
    // Clearing was on for the work targets; here it must be off, because the glow is added over
    // the finished frame.
    canvas->set_clear(0, 0, 0);
    draw_effect_quad(canvas, q);
}

void ObjectGlow::render(View* view, i32 detail_argument) {
    if (!view) return;
    if (!enabled || !created) {
        render_normally(view, detail_argument);
        return;
    }
    SavedTargets saved;
    saved.save();
    hdr_pass = GLOW_PASS_NORMAL;
    // Zeroed first so that the normal render's count tells whether this frame has glowing meshes.
    // With none, the mask and blur are skipped.
    view->glow_mesh_count = 0;
    render_normally(view, detail_argument);
    if (view->glow_mesh_count == 0 || !(kObjectGlowStrength > 0.0f)) {
        saved.release();
        hdr_pass = GLOW_PASS_NONE;
        return;
    }

    ObjectGlowState& s = object_glow_state;
    bool blur_ready = true;
    // With an interval of 3, a blur sets the counter to 1, the next two glowing frames raise it to
    // 2 and 3 and reuse the old blur, and the one after blurs again.
    if (s.counter == s.interval) {
        if (s.rebuild) {
            release();
            create();
            s.rebuild = 0;
        }
        if (created) {
            render_mask(view, detail_argument);
            saved.restore();
            run_blur_passes(saved);
        }
        // A rebuild may have failed in create(); then there is no picture to add and the frame
        // stays as rendered.
        blur_ready = created != 0;
        s.counter = 1;
    } else {
        ++s.counter;
    }
    if (blur_ready && canvas) draw_composite(saved);

    saved.restore();
    saved.release();
    hdr_pass = GLOW_PASS_NONE;
}
