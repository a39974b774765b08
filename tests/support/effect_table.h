#pragma once
// The texture-effect table holding one zeroed record, effect number 1 with
// `layers` layers, for tests that dress materials without a script;
// `tex_effect_res.deinit` gives it back.
#include "engine/base/mem.h"
#include "engine/texfx/tex_effect.h"

inline TexEffect& one_effect_table(i16 layers) {
    tex_effect_res.records = static_cast<TexEffect*>(MEM_ALLOC_ZERO(i32(sizeof(TexEffect))));
    tex_effect_res.count = 1;
    tex_effect_res.initialised = 1;
    TexEffect& effect = tex_effect_res.records[0];
    effect.number = 1;
    effect.layer_count = layers;
    return effect;
}
