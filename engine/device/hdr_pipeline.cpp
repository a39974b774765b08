// HDR pipeline state: support, defaults, the render-target chain (scene,
// bright pass, bloom targets at an eighth of the screen, luminance targets
// from 243x243 down to 1x1 by factors of 3), blur weights and offsets.
#include "engine/device/hdr_pipeline.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "engine/device/effect_targets.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"

namespace {

constexpr float kDefaultExposure = 0.6f;
constexpr float kDefaultThreshold = 1.0f;
constexpr float kDefaultGaussianScalar = 0.4f;
constexpr float kBlurDeviation = 0.8f;
constexpr float kDefaultElapsedSeconds = 0.2f;

constexpr D3DCOLOR kOpaqueBlack = 0xFF000000;
constexpr D3DCOLOR kAdaptedStart = 0xFF000080;
constexpr D3DCOLOR kMidGrey = 0xFF808080;

// Formats in the order the support test tries them.
constexpr D3DFORMAT kColourFormats[] = {D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F, D3DFMT_A8R8G8B8};
constexpr D3DFORMAT kLuminanceFormats[] = {D3DFMT_G32R32F, D3DFMT_G16R16F, D3DFMT_A8R8G8B8};

// The array order is the order of preference: the first format the adapter accepts for this usage
// wins, and D3DFMT_UNKNOWN means that none was accepted.
template <size_t N>
D3DFORMAT first_accepted(IDirect3D9* d3d, u32 adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                         const D3DFORMAT (&formats)[N]) {
    for (D3DFORMAT f : formats)
        if (d3d->CheckDeviceFormat(adapter, type, adapter_format, usage, D3DRTYPE_TEXTURE, f) == D3D_OK) return f;
    return D3DFMT_UNKNOWN;
}

// Rounds down by clearing the low three bits: 1366 becomes 1360, and 768 stays 768.
u32 multiple_of_8(u32 v) { return v & ~7u; }

// Leaves the target bound as render target 0, so the caller has to put the earlier one back. A
// missing texture is skipped.
void clear_to(IDirect3DDevice9* device, TextureRenderTarget* target, D3DCOLOR colour) {
    if (!target || !target->texture) return;
    IDirect3DSurface9* surface = nullptr;
    if (target->texture->GetSurfaceLevel(0, &surface) != D3D_OK || !surface) return;
    device->SetRenderTarget(0, surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    surface->Release();
}

}  // namespace

// The normal distribution's density. The deviation must not be zero, since the variance is a
// divisor; with mean 0 and deviation 0.8 the peak at x = 0 is about 0.499.
float normal_density(float x, float mean, float deviation) {
    const float variance = deviation * deviation;
    const float d = x - mean;
    return std::exp(-d * d / (2.0f * variance)) / std::sqrt(2.0f * std::numbers::pi_v<float> * variance);
}

float hdr_blur_density(float x) { return normal_density(x, 0.0f, kBlurDeviation); }

// The formats are stored in the members as they are found, so a false result can leave some of
// them already changed. Targets are made from these members, so this has to succeed before
// create_resources.
bool HdrPipeline::check_support(IDirect3D9* d3d, u32 adapter, D3DDEVTYPE type, u32 ps_version,
                                D3DFORMAT adapter_format) {
    constexpr u32 kPs20 = 0x0200;
    // The mask drops the high word of the version token and leaves major and minor: 0xFFFF0200
    // becomes 0x0200, which passes.
    if (!d3d || (ps_version & 0xFFFF) < kPs20) return false;
    filterable_format = first_accepted(d3d, adapter, type, adapter_format, D3DUSAGE_QUERY_FILTER, kColourFormats);
    if (filterable_format == D3DFMT_UNKNOWN) return false;
    scene_format = first_accepted(d3d, adapter, type, adapter_format, D3DUSAGE_RENDERTARGET, kColourFormats);
    if (scene_format == D3DFMT_UNKNOWN) return false;
    // The scene is sampled with filtering, so it takes the filterable format.
    if (scene_format != filterable_format) scene_format = filterable_format;
    luminance_format = first_accepted(d3d, adapter, type, adapter_format, D3DUSAGE_RENDERTARGET, kLuminanceFormats);
    return luminance_format != D3DFMT_UNKNOWN;
}

// The tuning values are reset only when coming from HDR_RELEASED. From any other state just the
// state changes, and exposure, threshold and the rest keep their values.
void HdrPipeline::set_defaults() {
    if (state == HDR_RELEASED) {
        exposure = kDefaultExposure;
        bright_pass_threshold = kDefaultThreshold;
        gaussian_scalar = kDefaultGaussianScalar;
        adaptation = 1;
        display_mode = 0;
        luminance_step = 0;
        for (i32 p = 0; p < kPasses; ++p) {
            shader_index[p] = -1;
            pass_enabled[p] = 1;
        }
        for (auto& v : scene_offsets) v = D3DXVECTOR4();
        for (auto& v : bright_offsets) v = D3DXVECTOR4();
        for (auto& set : luminance_offsets)
            for (auto& v : set) v = D3DXVECTOR4();
    }
    state = HDR_DEFAULTS_SET;
}

// Each pointer is nulled after its release, so calling this again, or before any target exists,
// does nothing.
void HdrPipeline::release_targets() {
    TextureRenderTarget** all[] = {&scene, &bright_pass,     &downsample,       &hblur,
                                   &vblur, &adapted_current, &adapted_previous, &fixed_luminance};
    for (TextureRenderTarget** t : all) {
        if (*t) texture_manager.release(*t);
        *t = nullptr;
    }
    for (TextureRenderTarget*& t : luminance) {
        if (t) texture_manager.release(t);
        t = nullptr;
    }
}

// The comparison relies on the numeric order of the states: HDR_RELEASED and anything below it
// count as having nothing to free.
void HdrPipeline::release() {
    if (state <= HDR_RELEASED) return;
    if (canvas && free_canvas) free_canvas(canvas);
    canvas = nullptr;
    release_targets();
    width = height = 0;
    state = HDR_RELEASED;
}

void HdrPipeline::check_size(u32 back_buffer_width, u32 back_buffer_height) {
    if (state != HDR_READY) return;
    if (back_buffer_width == width && back_buffer_height == height) return;
    // The order matters: release sets HDR_RELEASED, the one state from which set_defaults resets
    // the tuning values. A size change therefore also discards a custom exposure or threshold, and
    // create_resources must run again to reach HDR_READY.
    release();
    set_defaults();
}

TextureRenderTarget* HdrPipeline::make_target(u32 w, u32 h, D3DFORMAT format) {
    TextureRenderTarget* target = texture_manager.create_render_target();
    // A refused target ends the program inside `create`.
    if (target) target->create(i32(w), i32(h), 1, TextureRenderTarget::format_code(format));
    return target;
}

// Old targets go first, so this can be called again for a new size. The state becomes HDR_READY
// only at the end, after the steps that read the new targets.
void HdrPipeline::create_resources(u32 w, u32 h) {
    release_targets();
    width = w;
    height = h;
    // Only the bloom chain uses the rounded size, so that its halves and eighths divide evenly. At
    // 1366 x 768 the scene keeps that size, the bright pass is 680 x 384 and the blur targets are
    // 170 x 96.
    const u32 w8 = multiple_of_8(w), h8 = multiple_of_8(h);
    scene = make_target(w, h, scene_format);
    bright_pass = make_target(w8 / 2, h8 / 2, scene_format);
    downsample = make_target(w8 / 8, h8 / 8, scene_format);
    hblur = make_target(w8 / 8, h8 / 8, scene_format);
    vblur = make_target(w8 / 8, h8 / 8, scene_format);
    // The chain is stored smallest first: luminance[0] is 1 x 1, luminance[1] is 3 x 3,
    // luminance[2] is 9 x 9 and so on.
    u32 side = 1;
    for (TextureRenderTarget*& t : luminance) {
        t = make_target(side, side, luminance_format);
        side *= 3;
    }
    adapted_current = make_target(1, 1, luminance_format);
    adapted_previous = make_target(1, 1, luminance_format);
    fixed_luminance = make_target(1, 1, luminance_format);
    clear_targets();
    // Weights and offsets are computed from the sizes of the targets, so these two calls have to
    // follow their creation.
    compute_blur_weights();
    compute_offsets();
    state = HDR_READY;
}

// Gives every target a known content before its first use. The frame's own targets are saved
// around this because clear_to rebinds render target 0.
void HdrPipeline::clear_targets() {
    IDirect3DDevice9* device = sys3d.device;
    if (!device) return;
    SavedTargets saved;
    saved.save();
    // Direct3D 9 wants a depth surface at least as large as the render target and of the same
    // multisampling, so it is unbound while targets of other sizes are cleared.
    device->SetDepthStencilSurface(nullptr);
    for (TextureRenderTarget* t : {scene, bright_pass, downsample, hblur, vblur}) clear_to(device, t, kOpaqueBlack);
    for (TextureRenderTarget* t : luminance) clear_to(device, t, kOpaqueBlack);
    clear_to(device, adapted_current, kAdaptedStart);
    clear_to(device, adapted_previous, kAdaptedStart);
    clear_to(device, fixed_luminance, kMidGrey);
    // Restore needs the held surfaces, so it has to come before release.
    saved.restore();
    saved.release();
}

// Tap 4 is the centre, and the others lie whole texels to either side. Horizontal steps are
// measured in texels of downsample, vertical ones in texels of hblur. With a scalar of 0.4, tap 0
// has x = -1 and density 0.228, so its weight is about 0.091; at width 170 its offset is -4 / 170.
// The scalar is baked in, so changing it takes effect only after this runs again.
void HdrPipeline::compute_blur_weights() {
    if (!hblur || !downsample) return;
    for (i32 i = 0; i < kTaps; ++i) {
        const float x = float(i - 4) / 4.0f;
        const float g = hdr_blur_density(x);
        h_offsets[i] = float(i - 4) / float(downsample->width);
        h_weights[i] = g * gaussian_scalar;
        v_offsets[i] = float(i - 4) / float(hblur->height);
        v_weights[i] = g * gaussian_scalar;
    }
}

// Offsets are in texture coordinates, so each is a texel distance divided by the target's size.
// The scene gets a 2 x 2 block half a texel around the centre.
void HdrPipeline::compute_offsets() {
    if (scene) {
        const float w = float(scene->width), h = float(scene->height);
        scene_offsets[0] = D3DXVECTOR4(-0.5f / w, 0.5f / h, 0, 0);
        scene_offsets[1] = D3DXVECTOR4(0.5f / w, 0.5f / h, 0, 0);
        scene_offsets[2] = D3DXVECTOR4(-0.5f / w, -0.5f / h, 0, 0);
        scene_offsets[3] = D3DXVECTOR4(0.5f / w, -0.5f / h, 0, 0);
    }
    if (bright_pass) {
        const float w = float(bright_pass->width), h = float(bright_pass->height);
        i32 n = 0;
        // The half added to -2..1 gives -1.5, -0.5, 0.5 and 1.5 texels, a 4 x 4 block centred on
        // the sample point.
        for (i32 j = -2; j <= 1; ++j)
            for (i32 k = -2; k <= 1; ++k)
                bright_offsets[n++] = D3DXVECTOR4((float(j) + 0.5f) / w, (float(k) + 0.5f) / h, 0, 0);
    }
    for (i32 i = 0; i < kLuminanceTargets; ++i) {
        if (!luminance[i]) continue;
        const float w = float(luminance[i]->width), h = float(luminance[i]->height);
        i32 n = 0;
        // Whole-texel steps of -1, 0 and 1 give a 3 x 3 block, matching the factor of 3 between
        // neighbouring targets.
        for (i32 l = -1; l <= 1; ++l)
            for (i32 m = -1; m <= 1; ++m) luminance_offsets[i][n++] = D3DXVECTOR4(float(l) / w, float(m) / h, 0, 0);
    }
}

// A tick of zero counts as 0.2 seconds, so the result is never zero; 16 ms gives 0.016.
float HdrPipeline::elapsed_seconds(u32 tick_ms) {
    return tick_ms == 0 ? kDefaultElapsedSeconds : float(tick_ms) / 1000.0f;
}
