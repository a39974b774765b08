/*
 * Keeps a cached copy of the Direct3D 9 render, texture-stage and sampler states beside the device
 * and replays or resets them as blocks. The issue methods write cache and device together; the
 * apply methods feed stored blocks through the setters, which rely on the cache being true.
 * Marking fills the cache with values meant to match no request, so that the next apply reaches
 * the device. The filter presets are built per stage from the device caps, which must be filled in
 * first.
 */
#include <cstring>

#include "engine/device/sys3d.h"

namespace {

// Each macro takes one column of a state list, so a cache index, its Direct3D state and its kind
// stay in step by construction.
#define SYS3D_RS_STATE(name, state) state,
#define SYS3D_SS_STATE(name, kind, state) static_cast<DWORD>(state),
#define SYS3D_SS_KIND(name, kind, state) kind,
const D3DRENDERSTATETYPE render_state_of[kRenderStateCount] = {SYS3D_RENDER_STATES(SYS3D_RS_STATE)};
const DWORD stage_state_of[kStageStateCount] = {SYS3D_STAGE_STATES(SYS3D_SS_STATE)};
// The kind is needed because the numbers overlap: sampler state 1 is D3DSAMP_ADDRESSU and
// texture-stage state 1 is D3DTSS_COLOROP, each with its own device call.
const u8 stage_state_is_sampler[kStageStateCount] = {SYS3D_STAGE_STATES(SYS3D_SS_KIND)};
#undef SYS3D_RS_STATE
#undef SYS3D_SS_STATE
#undef SYS3D_SS_KIND

// The filter entries are marked stale with point filtering and anisotropy 1,
// so a request for exactly those values after marking is not issued.
constexpr i32 kFirstFilterEntry = SS_magfilter;

}  // namespace

// Float-valued render states travel as raw bits through the DWORD parameter: 1.0f goes out as
// 0x3F800000, not as 1.
DWORD float_state_bits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

HRESULT Sys3d::issue_render_state(i32 index, u32 value) {
    render_states[index] = value;
    return device->SetRenderState(render_state_of[index], value);
}

void Sys3d::issue_stage_state(i32 stage, i32 index, u32 value) {
    stage_states[stage][index] = value;
    if (stage_state_is_sampler[index])
        device->SetSamplerState(static_cast<DWORD>(stage), static_cast<D3DSAMPLERSTATETYPE>(stage_state_of[index]),
                                value);
    else
        device->SetTextureStageState(static_cast<DWORD>(stage),
                                     static_cast<D3DTEXTURESTAGESTATETYPE>(stage_state_of[index]), value);
}

void Sys3d::mark_render_states_stale() {
    for (u32& entry : render_states) entry = 0xFFFFFFFFu;
}

void Sys3d::mark_stage_states_stale(i32 stage) {
    // Everything from SS_magfilter to the end of the list gets 1, so the filter and anisotropy
    // entries must stay last.
    for (i32 i = 0; i < kStageStateCount; ++i) stage_states[stage][i] = i < kFirstFilterEntry ? 0xFFFFFFFFu : 1u;
}

void Sys3d::apply_render_states(const u32* values) {
    for (i32 i = 0; i < kRenderStateCount; ++i) set_render_state(i, values[i]);
}

void Sys3d::apply_stage_states(i32 stage, const u32* values) {
    for (i32 i = 0; i < kStageStateCount; ++i) set_stage_state(stage, i, values[i]);
}

void Sys3d::apply_filter_block(i32 stage, const u32* values) {
    set_magfilter(stage, values[0]);
    set_minfilter(stage, values[1]);
    set_mipfilter(stage, values[2]);
    set_maxanisotropy(stage, values[3]);
}

void Sys3d::read_texture_factor() {
    DWORD value = 0;
    // With no device, or when the read fails, the cache entry and the tint colour keep their
    // values.
    if (device && device->GetRenderState(D3DRS_TEXTUREFACTOR, &value) == D3D_OK) {
        render_states[RS_texturefactor] = value;
        current.tint_color = value;
    }
}

void Sys3d::set_default_filtering() {
    set_cullmode(D3DCULL_CW);
    u32 stages = caps.MaxSimultaneousTextures < kStages ? caps.MaxSimultaneousTextures : kStages;
    for (u32 stage = 0; stage < stages; ++stage) {
        set_magfilter(static_cast<i32>(stage), D3DTEXF_LINEAR);
        set_minfilter(static_cast<i32>(stage), D3DTEXF_LINEAR);
        set_mipfilter(static_cast<i32>(stage), D3DTEXF_LINEAR);
    }
    // With alpha testing on, alpha 128 and above passes and 127 is dropped.
    set_alpharef(128);
    set_alphafunc(D3DCMP_GREATEREQUAL);
}

void Sys3d::init_filter_presets() {
    DWORD fc = caps.TextureFilterCaps;
    u32 aniso_mag = (fc & D3DPTFILTERCAPS_MAGFANISOTROPIC) ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
    u32 aniso_min = (fc & D3DPTFILTERCAPS_MINFANISOTROPIC) ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
    u32 pyramid_mag = (fc & D3DPTFILTERCAPS_MAGFPYRAMIDALQUAD) ? D3DTEXF_PYRAMIDALQUAD : D3DTEXF_LINEAR;
    u32 pyramid_min = (fc & D3DPTFILTERCAPS_MINFPYRAMIDALQUAD) ? D3DTEXF_PYRAMIDALQUAD : D3DTEXF_LINEAR;
    u32 gauss_mag = (fc & D3DPTFILTERCAPS_MAGFGAUSSIANQUAD) ? D3DTEXF_GAUSSIANQUAD : D3DTEXF_LINEAR;
    u32 gauss_min = (fc & D3DPTFILTERCAPS_MINFGAUSSIANQUAD) ? D3DTEXF_GAUSSIANQUAD : D3DTEXF_LINEAR;
    const u32 table[kFilterPresets][4] = {
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1},
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1},
        {D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT, 1},
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1},
        // The anisotropy of this preset is the device's number of
        // simultaneous textures, not its maximum anisotropy.
        {aniso_mag, aniso_min, D3DTEXF_LINEAR, caps.MaxSimultaneousTextures},
        {pyramid_mag, pyramid_min, D3DTEXF_LINEAR, 1},
        {gauss_mag, gauss_min, D3DTEXF_LINEAR, 1},
    };
    for (i32 stage = 0; stage < kStages; ++stage) std::memcpy(filter_presets[stage], table, sizeof table);
}

// Returns a pointer into the live table, laid out as apply_filter_block reads it; a later
// set_filter_preset changes what it shows.
const u32* Sys3d::get_filter_preset(i32 stage, i32 preset) const { return filter_presets[stage][preset]; }

void Sys3d::set_filter_preset(i32 stage, i32 preset, u32 mag, u32 min, u32 mip, u32 anisotropy) {
    DWORD fc = caps.TextureFilterCaps;
    if (mag == D3DTEXF_ANISOTROPIC && !(fc & D3DPTFILTERCAPS_MAGFANISOTROPIC)) mag = D3DTEXF_LINEAR;
    if (min == D3DTEXF_ANISOTROPIC && !(fc & D3DPTFILTERCAPS_MINFANISOTROPIC)) min = D3DTEXF_LINEAR;
    if (mag == D3DTEXF_PYRAMIDALQUAD && !(fc & D3DPTFILTERCAPS_MAGFPYRAMIDALQUAD)) mag = D3DTEXF_LINEAR;
    if (min == D3DTEXF_PYRAMIDALQUAD && !(fc & D3DPTFILTERCAPS_MINFPYRAMIDALQUAD)) min = D3DTEXF_LINEAR;
    u32* stored = filter_presets[stage][preset];
    // Compared after the capability fallback: asking for anisotropic where linear is stored and
    // the device lacks it changes nothing, and the current preset stays valid. A real change marks
    // it stale, whichever stage or preset was edited.
    if (stored[0] != mag || stored[1] != min || stored[2] != mip || stored[3] != anisotropy)
        current.filter_preset = kStaleFilterPreset;
    stored[0] = mag;
    stored[1] = min;
    stored[2] = mip;
    stored[3] = anisotropy;
}

void Sys3d::bind_stage_texture(i32 stage, IDirect3DBaseTexture9* texture) {
    if (bound_texture[stage] == texture) return;
    bound_texture[stage] = texture;
    device->SetTexture(DWORD(stage), texture);
}

void Sys3d::set_depth_only_states() {
    set_zenable(1);
    set_zwriteenable(1);
    set_alphablendenable(0);
    set_alphatestenable(0);
    if (shadow_colour_off) set_colorwriteenable(0);
}

void Sys3d::reissue_state_caches() {
    for (i32 stage = 0; stage < kStages; ++stage) {
        bound_texture[stage] = nullptr;
        u32 copy[kStageStateCount];
        // Copied before marking, since marking overwrites the very values to be replayed; the
        // setters then meet stale entries and send the copy on.
        std::memcpy(copy, stage_states[stage], sizeof copy);
        mark_stage_states_stale(stage);
        apply_stage_states(stage, copy);
    }
    u32 copy[kRenderStateCount];
    std::memcpy(copy, render_states, sizeof copy);
    mark_render_states_stale();
    // The stale marker 0xFFFFFFFF is also opaque white, a legal texture factor. Reading the
    // device's own value back gives the cache a true entry, so a saved white is compared with that
    // and not with the marker.
    read_texture_factor();
    apply_render_states(copy);
}
