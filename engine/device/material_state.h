#pragma once
// One side (pending or current) of the material state that Sys3d compares
// before each draw.
#include "engine/base/types.h"

class TexCoordAnimation;

constexpr u32 kStaleBlendMode = 242;
constexpr u32 kStaleStageMode = 0x3000002;
constexpr u32 kStaleFilterPreset = 8;
constexpr u32 kStaleEffectFlags = 0xFF000000;
constexpr u32 kStaleRasterWord = 0xFFFFFFFF;
constexpr u8 kStaleVertexKind = 0xFF;

struct MaterialState {
    u8 vertex_kind;
    u32 blend_mode;
    u32 stage_mode;
    u32 filter_preset;
    u32 tint_color;
    u32 effect_flags;
    u32 raster_word;
    i32 light_map_layer;
    i32 glow_pass;
    i32 blend_stage;
    i32 tint_stage;
    i32 vertex_shader_id;
    i32 pixel_shader_id;
    TexCoordAnimation* texture_animation[8];
};
