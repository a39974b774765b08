// The stage program of a texture effect's layer (stage modes with top byte
// 1): operations, coordinates, scroll and addressing of each stage from the
// effect record, evaluated at the effect's clock at every draw.
#include <cmath>
#include <cstring>

#include "engine/device/sys3d.h"
#include "engine/texfx/tex_effect.h"
#include "platform/d3dx9math.h"

namespace {

constexpr u32 kWhite = 0x00FFFFFF;
constexpr u32 kEffectAlphaRef = 4;
// Same value as D3DTA_TEMP, the one result argument this program writes.
constexpr i32 kResultTemp = 5;
// Stages whose texture matrix the scroll may set.
constexpr i32 kScrolledStages = 4;

// The bump states are DWORDs that carry a float's bit pattern; memcpy moves it without breaking
// the aliasing rules.
u32 bits_of(float value) {
    u32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Drops whole texture repeats: 1.75 gives 0.75, and -0.25 also gives 0.75 because floor rounds
// towards minus infinity.
float fraction(float x) { return x - std::floor(x); }

}  // namespace

void Sys3d::run_texture_effect_program(u32 mode) {
    const TexEffect* effect = tex_effect_res.get(TexEffect::effect_of(mode));
    const i32 layer_index = TexEffect::layer_of(mode);
    if (!effect || layer_index >= TexEffect::kMaxLayers) return;
    const TexEffectLayer& layer = effect->layers[layer_index];
    // Taken once, so all stages of the draw are evaluated at the same time.
    const u32 t = tex_effect_time(effect_clock);

    if (pending.tint_stage == -1) {
        // Only the low byte of the sum is kept, so 260 becomes 4, not 255. The white colour part
        // leaves a stage that multiplies by the factor's colour unchanged.
        const u32 alpha = u32(layer.base_alpha + effect->alpha_change(t, layer_index, 0)) & 0xFF;
        set_texturefactor(alpha << 24 | kWhite);
    }
    set_alpharef(kEffectAlphaRef);

    const i32 stages = layer.stage_count < kStages ? layer.stage_count : kStages;
    for (i32 s = 0; s < stages; ++s) {
        const TexEffectStage& st = layer.stages[s];
        // The first flag that is set wins: bump, then reflection, then projection. The bump branch
        // leaves the coordinate index as it is.
        if (st.bump) {
            set_bumpenvmat00(s, bits_of(st.bump_matrix[0]));
            set_bumpenvmat01(s, bits_of(st.bump_matrix[1]));
            set_bumpenvmat10(s, bits_of(st.bump_matrix[2]));
            set_bumpenvmat11(s, bits_of(st.bump_matrix[3]));
            set_bumpenvlscale(s, bits_of(st.luminance_scale));
            set_bumpenvloffset(s, bits_of(st.luminance_offset));
        } else if (st.reflection) {
            set_localviewer(1);
            set_reflection(s, u32(s) | D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, false);
        } else if (st.projection) {
            set_texturetransformflags(s, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
            set_texcoordindex(s, u32(s) | D3DTSS_TCI_CAMERASPACEPOSITION);
        } else {
            set_texcoordindex(s, 0);
        }
        set_alphaop(s, u32(st.alpha_op));
        set_alphaarg1(s, u32(st.alpha_arg1));
        set_alphaarg2(s, u32(st.alpha_arg2));
        set_alphaarg0(s, u32(st.alpha_arg0));
        set_colorop(s, u32(st.color_op));
        set_colorarg1(s, u32(st.color_arg1));
        set_colorarg2(s, u32(st.color_arg2));
        set_colorarg0(s, u32(st.color_arg0));
        // The other stages need no write, because apply_stage_mode points every stage's result at
        // D3DTA_CURRENT before it runs a program.
        if (st.result_arg == kResultTemp) set_resultarg(s, u32(st.result_arg));

        const float u = effect->u_shift(t, layer_index, s);
        const float v = effect->v_shift(t, layer_index, s);
        // Skipped when all values are neutral, which keeps the flags of the reflection or
        // projection branch in force. With scale 2, shift 1.25 and offset 0.5, coordinate 0.5
        // becomes 0.5 * 2 + 0.75 = 1.75.
        if (u != 0 || v != 0 || st.u_offset != 0 || st.v_offset != 0 || st.u_scale != 1 || st.v_scale != 1) {
            D3DMATRIX m;
            D3DXMatrixIdentity(&m);
            m._11 = st.u_scale;
            m._22 = st.v_scale;
            // Two-component coordinates are translated by the third row.
            m._31 = fraction(u + st.u_offset);
            m._32 = fraction(v + st.v_offset);
            if (s < kScrolledStages) device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + s), &m);
            set_texturetransformflags(s, D3DTTFF_COUNT2);
        }
        // A stage the script never filled has no address mode: wrap.
        set_addressu(s, st.u.address ? u32(st.u.address) : D3DTADDRESS_WRAP);
        set_addressv(s, st.v.address ? u32(st.v.address) : D3DTADDRESS_WRAP);
    }
    // Ends the cascade after the last stage in use; a layer that fills all kStages has no stage
    // left to disable.
    if (stages < kStages) {
        set_colorop(stages, D3DTOP_DISABLE);
        set_alphaop(stages, D3DTOP_DISABLE);
    }
}
