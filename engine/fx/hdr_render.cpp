// The HDR passes of one frame, in order: scene, bright pass, bright-pass
// downsample, horizontal and vertical blur (with bloom), luminance
// downsample, the five reduction steps and the adaptation (with
// adaptation), tone mapping.
#include "engine/fx/hdr_render.h"

#include "engine/app/config.h"
#include "engine/device/effect_targets.h"
#include "engine/device/hdr_pipeline.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/fx/effect_canvas.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"

namespace {

constexpr D3DCOLOR kOpaqueBlack = 0xFF000000;

// The modes of the passes' quads (blend mode, stage mode, filter preset).
struct PassModes {
    u32 blend, stage, filter;
};
constexpr PassModes kBrightPass = {35, 40, 2};
constexpr PassModes kBrightDownsample = {36, 41, 2};
constexpr PassModes kHorizontalBlur = {37, 42, 2};
constexpr PassModes kVerticalBlur = {38, 43, 2};
constexpr PassModes kLuminance = {39, 44, 2};
constexpr PassModes kToneMap = {40, 45, 1};

// One pass's quad over all of `target` (null: the current target, at the
// scene's size).
void draw_pass(i32 pass, TextureRenderTarget* target, PassModes m, TextureBase* t0, TextureBase* t1 = nullptr,
               TextureBase* t2 = nullptr) {
    HdrPipeline& h = hdr_pipeline;
    if (target && !set_texture_target(target)) return;
    const TextureRenderTarget* sized = target ? target : h.scene;
    if (!sized) return;
    h.current_pass = pass;
    EffectQuad quad;
    quad.width = sized->width;
    quad.height = sized->height;
    quad.blend_mode = m.blend;
    quad.stage_mode = m.stage;
    quad.filter_preset = m.filter;
    quad.textures[0] = t0;
    quad.textures[1] = t1;
    quad.textures[2] = t2;
    draw_effect_quad(h.canvas, quad, h.pass_enabled[pass] != 0);
}

void run_bloom_passes(HdrPipeline& h) {
    IDirect3DDevice9* device = sys3d.device;
    device->SetDepthStencilSurface(nullptr);
    draw_pass(HDR_PASS_BRIGHT, h.bright_pass, kBrightPass, h.scene);
    if (set_texture_target(h.downsample)) device->Clear(0, nullptr, D3DCLEAR_TARGET, kOpaqueBlack, 1.0f, 0);
    draw_pass(HDR_PASS_BRIGHT_DOWNSAMPLE, h.downsample, kBrightDownsample, h.bright_pass);
    sys3d.changed = 1;
    draw_pass(HDR_PASS_HBLUR, h.hblur, kHorizontalBlur, h.downsample);
    draw_pass(HDR_PASS_VBLUR, h.vblur, kVerticalBlur, h.hblur);
}

void run_luminance_passes(HdrPipeline& h) {
    sys3d.device->SetDepthStencilSurface(nullptr);
    constexpr i32 last = HdrPipeline::kLuminanceTargets - 1;
    draw_pass(HDR_PASS_LUM_DOWNSAMPLE, h.luminance[last], kLuminance, h.scene);
    for (i32 i = last; i >= 1; --i) {
        h.luminance_step = i;
        draw_pass(HDR_PASS_LUM_ITERATE, h.luminance[i - 1], kLuminance, h.luminance[i]);
    }
    h.luminance_step = 0;
    // Last frame's result is this frame's starting point.
    TextureRenderTarget* previous = h.adapted_current;
    h.adapted_current = h.adapted_previous;
    h.adapted_previous = previous;
    draw_pass(HDR_PASS_LUM_ADAPT, h.adapted_current, kLuminance, h.adapted_previous, h.luminance[0]);
}

}  // namespace

void hdr_render(View* view, bool after_step) {
    HdrPipeline& h = hdr_pipeline;
    if (h.state == HDR_DEFAULTS_SET && sys3d.device) {
        h.canvas = create_effect_canvas();
        h.free_canvas = destroy_effect_canvas;
        // Every draw through it carries the HDR pass flag.
        if (h.canvas) h.canvas->set_post_process(1);
        h.create_resources(sys3d.present_params.BackBufferWidth, sys3d.present_params.BackBufferHeight);
    }
    if (!view || !sys3d.hdr_supported || h.state != HDR_READY || !h.canvas) return;

    IDirect3DDevice9* device = sys3d.device;
    SavedTargets saved;
    saved.save();
    if (set_texture_target(h.scene)) {
        device->SetDepthStencilSurface(saved.depth);
        h.current_pass = HDR_PASS_SCENE;
        view->draw(1);
    }
    if (h.bloom) run_bloom_passes(h);
    if (h.adaptation) run_luminance_passes(h);

    device->SetRenderTarget(0, saved.target);
    device->SetDepthStencilSurface(nullptr);
    TextureRenderTarget* luminance = h.adaptation ? h.adapted_current : h.fixed_luminance;
    draw_pass(HDR_PASS_TONE_MAP, nullptr, kToneMap, h.scene, luminance, h.bloom ? h.vblur : nullptr);

    saved.restore();
    h.current_pass = HDR_PASS_IDLE;
    saved.release();
    // A view's after-draw scene step would run here with after_step; no view
    // has such a step and no caller asks for it, so nothing runs.
    (void)after_step;
}

void hdr_render_configured(View* view) {
    HdrPipeline& h = hdr_pipeline;
    h.exposure = game_config.exposure;
    h.bright_pass_threshold = game_config.bright_pass_threshold;
    h.gaussian_scalar = game_config.gaussian_scalar;
    h.compute_blur_weights();
    h.bloom = game_config.bloom;
    hdr_render(view, false);
}
