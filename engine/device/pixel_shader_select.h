#pragma once
// Which pixel shader a draw takes: a shader group chosen from the draw's
// vertex kind, stage mode and effect flags and from the configuration's
// switches, and the file of that group under SHADER\ (a folder prefix picks
// the shadow-map variant). Pure: the pool (pixel_shader_pool.h) loads what
// this names.
#include "engine/base/types.h"

// The shader groups; the group decides the file and the constants set.
enum PixelShaderGroup : i32 {
    PS_GROUP_NONE = 0,
    PS_GROUP_CLIP = 1,
    PS_GROUP_GLOW_EFFECT = 2,
    PS_GROUP_GLOW_BOUNDARY = 3,
    PS_GROUP_GLOW_CLIP = 4,
    PS_GROUP_SHADOW_RENDER = 6,
    PS_GROUP_SHADOW_RECEIVE = 7,
    PS_GROUP_BLEND4 = 8,
    PS_GROUP_HDR = 9,
    PS_GROUP_DOT3 = 10,
    PS_GROUP_CUBEMAP = 11,
    PS_GROUP_CUBEMAP_SPECULAR = 12,
    PS_GROUP_OBJECT_GLOW_BLUR = 14,
    PS_GROUP_SHADOW_OBJECT = 15,
    PS_GROUP_SEPIA = 16,
    PS_GROUP_BLACK_AND_WHITE = 17,
    PS_GROUP_CUBEMAP_SOFT_SHADOW = 18,
};

// The draw's effect flags the pool reads.
enum PixelShaderEffectFlags : u32 {
    PS_FLAG_TINT = 0x80,
    PS_FLAG_SHADOW_RENDER = 0x2000,
    PS_FLAG_SHADOW_RECEIVE = 0x4000,
    PS_FLAG_HDR_PASS = 0x8000,
    PS_FLAG_NO_PIXEL_SHADER = 0x10000,
    PS_FLAG_SEPIA = 0x20000,
    PS_FLAG_BLACK_AND_WHITE = 0x40000,
};

// Everything outside the request that the choice reads: the adapter, the
// configuration's switches and the shadow view.
struct PixelShaderSettings {
    u32 ps_version = 0;  // D3DPS_VERSION low word: major << 8 | minor
    bool shader_effects = false;
    bool specular = false;
    bool detail_maps = false;
    i32 quality_level = 0;
    bool light_maps_enabled = false;
    bool part_has_light_map = false;
    bool user_clip_planes = false;    // the device reports user clip planes
    u32 clip_plane_enable = 0;        // the cached D3DRS_CLIPPLANEENABLE
    bool shadow_view = false;         // a view is rendering with shadows
    bool full_shadow_folder = false;  // G16R16 usable or the view's flag: "shadowmf/"
};

constexpr i32 kPixelShaderNameSize = 80;

// The outcome of the group selection: group, substituted stage mode and the
// file (empty: no shader).
struct PixelShaderChoice {
    i32 group = PS_GROUP_NONE;
    u32 stage_mode = 0;
    char file[kPixelShaderNameSize] = {};
};

// Chooses group and file for a draw; `hdr_pass` is the HDR pipeline's
// current pass (its group-9 file).
PixelShaderChoice choose_pixel_shader(const PixelShaderSettings& settings, u8 vertex_kind, u32 stage_mode,
                                      u32 effect_flags, i32 hdr_pass);

// The file of HDR pass `pass` (without the folder), null for a pass without
// one.
const char* hdr_pass_shader_file(i32 pass);

// Calls `visit` with every file name the selection can build, each once.
void for_each_pixel_shader_file(void (*visit)(const char* name, void* context), void* context);
