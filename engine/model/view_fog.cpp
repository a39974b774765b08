// The view's fog: linear device fog set through the cached fog states, the
// parameters of the two texture fogs kept for views that ask for them.
#include "engine/model/view_fog.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/device/sys3d.h"

namespace {

constexpr i32 kRampRows = 1, kRampColumns = 128;
constexpr i32 kHeightRows = 256, kHeightColumns = 256;
// The applied shader flag that hands fog to the scattering shaders.
constexpr u32 kScatteringFlag = 0x800;
// A covered height range is kept while the view changes by less than this.
constexpr float kRangeKeep = 0.75f;

bool vertex_fog_offered() { return sys3d.caps.RasterCaps & D3DPRASTERCAPS_DITHER; }

bool texture_fog_offered() {
    return sys3d.caps.VertexShaderVersion >= D3DVS_VERSION(1, 0) &&
           (sys3d.caps.TextureCaps & D3DPTEXTURECAPS_PERSPECTIVE);
}

}  // namespace

static_assert(std::is_trivially_copyable_v<ViewFog>, "ViewFog is cleared byte by byte");
void ViewFog::reset() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

void ViewFog::init() {
    ramp_rows = kRampRows;
    ramp_columns = kRampColumns;
    height_rows = kHeightRows;
    height_columns = kHeightColumns;
    create_ramp();
    create_height_texture();
    fog_on = 0;
    if (sys3d.device) sys3d.set_fog_enable(FALSE);
}

void ViewFog::free() {
    if (ramp_texture) ramp_texture->Release();
    if (height_texture) height_texture->Release();
    ramp_texture = nullptr;
    height_texture = nullptr;
}

void ViewFog::set_linear(u32 color_, float start_, float end_) {
    if (color_ != color) ramp_valid = 0;
    color = color_;
    start = start_;
    end = end_;
    if (!sys3d.device) return;
    sys3d.set_fog_start(float_state_bits(start));
    sys3d.set_fog_end(float_state_bits(end));
}

void ViewFog::set_height(u32 color_, float density_, float low, float high, const D3DVECTOR& a, const D3DVECTOR& b) {
    if (color_ == height_color && density_ == density && low == fog_low && high == fog_high) return;
    height_valid = 0;
    height_color = color_;
    density = density_;
    fog_low = low;
    fog_high = high;
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Ratios against a zero range count as changed.
    auto below = [](float num, float den) { return den == 0.0f || num / den < kRangeKeep; };
    if (below(d, range_distance) || below(range_distance, d) || a.z < range_low || b.z > range_high ||
        below(b.z - a.z, range_high - range_low)) {
        range_low = a.z;
        range_high = b.z;
        range_distance = d;
    }
}

i32 ViewFog::supported_kinds() {
    i32 kinds = 0;
    if (vertex_fog_offered()) kinds |= KIND_DEVICE;
    if (texture_fog_offered()) kinds |= KIND_RAMP | KIND_HEIGHT;
    return kinds;
}

void ViewFog::apply(i32 kind, i32 stage, float eye_height) {
    (void)eye_height;  // only the height texture, never made here, would use it
    // A view set up without a device has nothing to switch.
    if (!sys3d.device) return;
    if (!(kind & supported_kinds())) {
        if (kind != KIND_DEVICE && stage != kNoStage) {
            sys3d.set_color_op(stage, D3DTOP_DISABLE);
            sys3d.set_alpha_op(stage, D3DTOP_DISABLE);
        }
        return;
    }
    if (sys3d.current.effect_flags & kScatteringFlag) {
        disable();
        return;
    }
    if (kind == KIND_DEVICE) {
        if (!fog_on) {
            sys3d.set_fog_enable(TRUE);
            fog_on = 1;
        }
        sys3d.set_fog_color(color);
        // The fixed-function pipeline fogs per vertex; a shader writes the
        // fog factor itself.
        sys3d.set_fog_vertex_mode(sys3d.vertex_shader_in_use ? D3DFOG_NONE : D3DFOG_LINEAR);
        sys3d.set_fog_table_mode(D3DFOG_NONE);
        sys3d.set_fog_start(float_state_bits(start));
        sys3d.set_fog_end(float_state_bits(end));
        sys3d.mark_vertex_shader_changes(VSCHANGE_FOG);
        sys3d.set_range_fog_enable((sys3d.caps.RasterCaps & D3DPRASTERCAPS_FOGRANGE) ? TRUE : FALSE);
        return;
    }
    // Kinds 4 and 8 would bind their texture to the stage; it cannot be made.
    if (stage != kNoStage) {
        if (kind == KIND_RAMP && !ramp_texture) create_ramp();
        if (kind == KIND_HEIGHT && !height_texture) create_height_texture();
    }
}

void ViewFog::disable() {
    if (!fog_on || !sys3d.device) return;
    sys3d.set_fog_enable(FALSE);
    fog_on = 0;
}

void ViewFog::refresh() {
    if (sys3d.device) sys3d.set_fog_enable(fog_on ? TRUE : FALSE);
}
