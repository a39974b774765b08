// The screen copy: the frame's target copied 1:1 into the top rows of a
// square texture and laid back over the frame as one opaque quad.
#include "engine/fx/screen_copy_pass.h"

#include "engine/device/effect_targets.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/effect_canvas.h"
#include "engine/ui2d/canvas.h"

namespace {

constexpr i32 kBackBufferFormat = 0;
constexpr u32 kOpaqueBlendMode = 3;
// Stage 0 takes colour and alpha from the texture alone.
constexpr u32 kTextureStageMode = 0x10022;
constexpr u32 kPointFilter = 0;

}  // namespace

void ScreenCopyPass::create(i32 width_, i32 height_) {
    if (created || width_ <= 0 || height_ <= 0) return;
    texture = texture_manager.create_render_target();
    if (texture) texture->create(width_, width_, 1, kBackBufferFormat);
    view = create_effect_canvas();
    width = width_;
    height = height_;
    created = 1;
    set_enabled(on);
}

void ScreenCopyPass::set_enabled(i32 on_) {
    on = on_;
    if (view) view->extra_shader_flags = on_;
}

void ScreenCopyPass::run() {
    if (!texture || !view || !sys3d.device) return;
    IDirect3DSurface9* target = nullptr;
    if (sys3d.device->GetRenderTarget(0, &target) != D3D_OK || !target) return;
    // The frame lands in the texture's top rows at its own size, so the
    // quad shows it texel for pixel.
    const RECT frame = {0, 0, width, height};
    const bool copied = copy_into_texture(target, &frame, texture, &frame, D3DTEXF_NONE);
    // The private view draws onto the target it copied.
    frame_surface.attach(target);
    target->Release();
    view->set_viewport(&frame_surface, sys3d.device, 0, 0, width - 1, height - 1);
    if (!copied || !view->is_valid()) {
        frame_surface.release();
        return;
    }
    EffectQuad quad;
    quad.width = width;
    quad.height = height;
    quad.v_bottom = float(height) / float(width);
    quad.blend_mode = kOpaqueBlendMode;
    quad.stage_mode = kTextureStageMode;
    quad.filter_preset = kPointFilter;
    for (TextureBase*& t : quad.textures) t = texture;
    draw_effect_quad(view, quad);
    frame_surface.release();
}

void ScreenCopyPass::release() {
    if (!created) return;
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    destroy_effect_canvas(view);
    frame_surface.release();
    created = 0;
}
