// Texture-stage programs of the stage modes, and undoing them.
#include <initializer_list>

#include "engine/device/sys3d.h"
#include "engine/texfx/tex_effect.h"
#include "platform/d3dx9math.h"

namespace {

constexpr u32 T = D3DTA_TEXTURE;
constexpr u32 D = D3DTA_DIFFUSE;
constexpr u32 C = D3DTA_CURRENT;
constexpr u32 F = D3DTA_TFACTOR;
constexpr u32 S = D3DTA_SPECULAR;
// The complement reads a texture value x as 1 - x, so 0.25 arrives as 0.75.
constexpr u32 NT = D3DTA_TEXTURE | D3DTA_COMPLEMENT;

constexpr u32 SEL1 = D3DTOP_SELECTARG1;
constexpr u32 SEL2 = D3DTOP_SELECTARG2;
constexpr u32 MOD = D3DTOP_MODULATE;
constexpr u32 MOD2X = D3DTOP_MODULATE2X;
constexpr u32 MOD4X = D3DTOP_MODULATE4X;
constexpr u32 ADD = D3DTOP_ADD;
constexpr u32 ADDSIGNED = D3DTOP_ADDSIGNED;
constexpr u32 ADDSMOOTH = D3DTOP_ADDSMOOTH;
constexpr u32 BLENDDIFFUSE = D3DTOP_BLENDDIFFUSEALPHA;
constexpr u32 BLENDTEXTURE = D3DTOP_BLENDTEXTUREALPHA;
constexpr u32 BLENDCURRENT = D3DTOP_BLENDCURRENTALPHA;
constexpr u32 MODALPHA_ADDCOLOR = D3DTOP_MODULATEALPHA_ADDCOLOR;
constexpr u32 BUMPLUM = D3DTOP_BUMPENVMAPLUMINANCE;
// Takes three arguments, arg0 + arg1 * arg2, and so goes with the colour overload that also sets
// arg0.
constexpr u32 MULADD = D3DTOP_MULTIPLYADD;

// Writes a stage program through the state cache. A one-argument
// selection names the argument it selects (arg1 for SEL1, arg2 for SEL2).
struct Stages {
    Sys3d& s;

    void colour(i32 stage, u32 op, u32 a, u32 b) {
        s.set_colorop(stage, op);
        s.set_colorarg1(stage, a);
        s.set_colorarg2(stage, b);
    }
    void colour(i32 stage, u32 op, u32 a, u32 b, u32 a0) {
        colour(stage, op, a, b);
        s.set_colorarg0(stage, a0);
    }
    // The argument that is not selected keeps its old value, which the operation ignores.
    void colour_sel(i32 stage, u32 op, u32 a) {
        s.set_colorop(stage, op);
        if (op == SEL2)
            s.set_colorarg2(stage, a);
        else
            s.set_colorarg1(stage, a);
    }
    void alpha(i32 stage, u32 op, u32 a, u32 b) {
        s.set_alphaop(stage, op);
        s.set_alphaarg1(stage, a);
        s.set_alphaarg2(stage, b);
    }
    void alpha_sel(i32 stage, u32 op, u32 a) {
        s.set_alphaop(stage, op);
        if (op == SEL2)
            s.set_alphaarg2(stage, a);
        else
            s.set_alphaarg1(stage, a);
    }
    // Direct3D stops at the first stage whose colour operation is DISABLE, so a program only has
    // to switch off the stage after its last one; higher stages may keep old settings.
    void off(i32 stage) {
        s.set_colorop(stage, D3DTOP_DISABLE);
        s.set_alphaop(stage, D3DTOP_DISABLE);
    }
    void colour_off(i32 stage) { s.set_colorop(stage, D3DTOP_DISABLE); }
    void tc(i32 stage, u32 index) { s.set_texcoordindex(stage, index); }
    void address(i32 stage, u32 mode) {
        s.set_addressu(stage, mode);
        s.set_addressv(stage, mode);
    }
    void wrap(i32 stage) { address(stage, D3DTADDRESS_WRAP); }
    void clamp(i32 stage) { address(stage, D3DTADDRESS_CLAMP); }
};

// The texture transform states are numbered consecutively, so the stage can simply be added to the
// first.
D3DTRANSFORMSTATETYPE texture_transform(i32 stage) {
    return static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage);
}

void set_identity_texture_matrix(IDirect3DDevice9* device, i32 stage) {
    D3DMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(texture_transform(stage), &identity);
}

bool is_one_of(u32 value, std::initializer_list<u32> list) {
    for (u32 v : list)
        if (v == value) return true;
    return false;
}

// Undo table: stages that get their own texture-coordinate index back, and
// stages that go back to wrap addressing.
struct UndoRow {
    // In both masks bit n stands for stage n, so 0x6 means stages 1 and 2.
    u8 own_index_mask;
    u8 wrap_mask;
};

// Each row has to match what run_stage_program changes for that mode. Mode 26, for example, sets
// the coordinate index of stages 1 and 2 and clamps stage 2, hence {0x6, 0x4}. A case that gains a
// tc or clamp call needs its bit here, or the setting leaks into the next mode.
UndoRow undo_row(u32 mode) {
    switch (mode) {
    case 10: return {0x4, 0};
    case 11: return {0x3, 0};
    case 12:
    case 13:
    case 16:
    case 17:
    case 18: return {0xF, 0};
    case 14:
    case 15: return {0x7, 0};
    case 20:
    case 21:
    case 24:
    case 31:
    case 38:
    case 39:
    case 55: return {0x2, 0};
    case 25:
    case 28:
    case 30: return {0, 0x2};
    case 26: return {0x6, 0x4};
    case 29: return {0, 0x4};
    case 32: return {0x1, 0};
    case 40:
    case 41:
    case 42:
    case 43: return {0x1, 0x1};
    case 44:
    case 54:
    case 57:
    case 60: return {0x3, 0x3};
    case 45: return {0x7, 0x7};
    case 58:
    case 59: return {0x1, 0x1};
    default: return {0, 0};
    }
}

}  // namespace

// Makes the stage look up its texture by the reflection vector turned from camera space back to
// world space. With viewer_and_normals false, the local viewer and normalisation states stay as
// the caller left them.
void Sys3d::set_reflection(i32 stage, u32 texcoord, bool viewer_and_normals) {
    if (viewer_and_normals) {
        set_localviewer(1);
        set_normalizenormals(1);
    }
    set_texcoordindex(stage, texcoord);
    set_texturetransformflags(stage, D3DTTFF_COUNT3);
    D3DMATRIX view;
    device->GetTransform(D3DTS_VIEW, &view);
    // A reflection vector is a direction, so the camera's position must not shift it. What remains
    // is a rotation, whose transpose is its inverse; that saves a general matrix inversion.
    view._41 = view._42 = view._43 = 0.0f;
    D3DMATRIX transposed;
    for (i32 r = 0; r < 4; ++r)
        for (i32 c = 0; c < 4; ++c) transposed.m[r][c] = view.m[c][r];
    // Reorders the axes for the texture: with row vectors, world (x, y, z) becomes (-y, z, x), so
    // (1, 0, 0) is looked up as (0, 0, 1).
    D3DMATRIX reflection{};
    reflection._13 = 1.0f;
    reflection._21 = -1.0f;
    reflection._32 = 1.0f;
    reflection._44 = 1.0f;
    D3DMATRIX result;
    D3DXMatrixMultiply(&result, &transposed, &reflection);
    device->SetTransform(texture_transform(stage), &result);
}

// Lays textures over each other: stage 0 is lit by the vertex colour, and each later one covers
// the result according to its own alpha. Alphas combine as a + b - a * b, so 0.5 and 0.5 give
// 0.75.
void Sys3d::set_layer_stages(i32 layers) {
    Stages st{*this};
    st.colour(0, MOD, T, D);
    st.alpha_sel(0, SEL1, T);
    for (i32 stage = 1; stage < layers; ++stage) {
        st.colour(stage, BLENDTEXTURE, T, C);
        st.alpha(stage, ADDSMOOTH, T, C);
    }
    // A device with exactly as many blend stages as layers has no further stage to disable.
    if (layers < kStages && caps.MaxTextureBlendStages > static_cast<u32>(layers)) st.off(layers);
}

// Gives back the coordinate indexes and address modes that the previous mode changed, so the next
// program can assume stage n uses coordinate set n and wraps. Operations are not restored, since
// the next program writes those it needs.
void Sys3d::undo_stage_program(u32 previous) {
    Stages st{*this};
    const u32 top = previous >> 24;
    if (top == 1 || top == 2 || top == 3) {
        // For top byte 2 the low byte is the stage count, read and limited just as
        // run_stage_program does it.
        i32 stages = top == 1 ? 4 : top == 2 ? static_cast<i32>(previous & 0xFF) : kStages;
        if (stages > kStages) stages = kStages;
        for (i32 stage = 0; stage < stages; ++stage) {
            st.wrap(stage);
            st.tc(stage, static_cast<u32>(stage));
            if (top == 3) set_identity_texture_matrix(device, 0);
        }
        if (top == 1) set_identity_texture_matrix(device, 0);
        return;
    }
    // The simple programs change only operations and arguments, so there is nothing to undo for
    // them.
    if (previous >= 0x10000) return;
    UndoRow row = undo_row(previous);
    for (i32 stage = 0; stage < kStages; ++stage) {
        if (row.own_index_mask & (1u << stage)) st.tc(stage, static_cast<u32>(stage));
        if (row.wrap_mask & (1u << stage)) st.wrap(stage);
    }
}

// Replaces the normal program when the pending glow pass is 2. The alpha written is the mask, in
// several modes scaled by the texture factor's alpha. Modes without a branch here change no stage.
void Sys3d::run_glow_mask_program(u32 mode) {
    Stages st{*this};
    if (mode == 12 || mode == 13) {
        st.colour_sel(0, SEL1, D);
        st.alpha_sel(0, SEL1, F);
        st.tc(0, 0);
        // Stage 0 only brings the factor's alpha into the cascade; this stage multiplies it by the
        // texture's alpha, so 0.5 and 0.4 give 0.2. The colour is the texture's alone.
        st.colour_sel(1, SEL1, T);
        st.alpha(1, MOD, T, C);
        st.tc(1, 0);
        st.off(2);
    } else if (mode == 17 || mode == 18) {
        st.colour_sel(0, SEL1, D);
        st.alpha_sel(0, SEL1, F);
        st.tc(0, 0);
        // Each pass adds the factor's alpha once more, so stage 3 receives three times its value,
        // limited to 1: 0.25 arrives as 0.75, and a texture alpha of 0.5 then gives 0.375. The
        // texture is read in stage 3, where run_stage_program has the light map for these modes.
        for (i32 stage = 1; stage <= 2; ++stage) {
            st.colour_sel(stage, SEL1, C);
            st.alpha(stage, ADD, C, F);
            st.tc(stage, 0);
        }
        st.colour_sel(3, SEL1, T);
        st.alpha(3, MOD, T, C);
        st.tc(3, 0);
        st.off(4);
    } else if (mode >= 46 && mode <= 50) {
        // The mask is the inverted texture alpha: opaque texels give 0 and transparent ones 1.
        st.colour_sel(0, SEL1, T);
        st.alpha_sel(0, SEL1, NT);
        st.off(1);
    } else if (mode == 56) {
        st.colour_sel(0, SEL1, T);
        st.alpha_sel(0, SEL1, T);
        st.colour_sel(1, SEL1, C);
        st.alpha(1, MOD, C, F);
        st.tc(1, 0);
        st.off(2);
    }
}

// Modes from 0x10000 up carry their parameters in bit fields and are decoded first; smaller ones
// are plain numbers handled by the switch. Coordinate and address changes made here must be
// covered by undo_stage_program. It expects the transform flags and result arguments to have been
// reset by apply_stage_mode.
void Sys3d::run_stage_program(u32 mode) {
    Stages st{*this};
    const bool light_map = pending.light_map_layer == 1;
    const u32 top = mode >> 24;

    if (mode >= 0x10000) {
        const u32 cls = mode >> 16;
        if (cls == 1 || cls == 2) {
            // Simple programs: stage 0's colour and alpha from two fields.
            const u32 mask = cls == 1 ? 0xF : 0x3;
            const u32 max_value = cls == 1 ? 4 : 2;
            for (i32 which = 0; which < 2; ++which) {
                // Bits 0 and up choose the colour operation, bits 4 and up the alpha operation.
                // Mode 0x10012 has colour value 2, the texture alone, and alpha value 1, the
                // diffuse alpha alone.
                u32 value = (mode >> (which * 4)) & mask;
                // A value outside the table leaves that half of stage 0 as it was.
                if (value > max_value) continue;
                static const u32 ops[5] = {MOD, SEL2, SEL1, MOD2X, MOD4X};
                u32 op = ops[value];
                u32 a = op == SEL2 ? D : T;
                if (which == 0) {
                    if (op == SEL1 || op == SEL2)
                        st.colour_sel(0, op, a);
                    else
                        st.colour(0, op, T, D);
                } else {
                    if (op == SEL1 || op == SEL2)
                        st.alpha_sel(0, op, a);
                    else
                        st.alpha(0, op, T, D);
                }
            }
            st.off(1);
        } else if (top == 2) {
            i32 n = static_cast<i32>(mode & 0xFF);
            if (n > kStages) n = kStages;
            st.colour_sel(0, SEL1, T);
            st.alpha_sel(0, SEL1, T);
            // Colours are multiplied and alphas added over the n textures, the sum being limited
            // to 1.
            for (i32 stage = 1; stage < n; ++stage) {
                st.colour(stage, MOD, T, C);
                st.alpha(stage, ADD, T, C);
            }
            // The texture coordinates are generated from the camera-space position. The generation
            // flag sits in the high bits, so it can be combined with the stage number in the low
            // ones.
            for (i32 stage = 0; stage < n; ++stage) {
                st.clamp(stage);
                set_texturetransformflags(stage, D3DTTFF_COUNT3);
                st.tc(stage, D3DTSS_TCI_CAMERASPACEPOSITION | static_cast<u32>(stage));
            }
            if (n < kStages) st.off(n);
        } else if (top == 3) {
            // Bits 8 to 23 hold the divisor and the low byte the direction. Mode 0x03000A01 has
            // divisor 10 and direction 1, so stages 0 to 3 are shifted by 0, 0.1, 0.2 and 0.3 in
            // u. Only coordinates are set up here, no operations.
            const u32 k = (mode >> 8) & 0xFFFF;
            const u32 direction = mode & 0xFF;
            for (i32 stage = 0; stage < 4; ++stage) {
                st.clamp(stage);
                set_texturetransformflags(stage, D3DTTFF_COUNT2);
                st.tc(stage, 0);
                D3DMATRIX matrix;
                D3DXMatrixIdentity(&matrix);
                // A zero divisor means no shift and must not reach the division.
                float offset = k ? static_cast<float>(stage) / static_cast<float>(k) : 0.0f;
                // Two-component coordinates are translated by the third row.
                switch (direction) {
                case 1: matrix._31 = offset; break;
                case 2: matrix._31 = -offset; break;
                case 3: matrix._32 = offset; break;
                case 4: matrix._32 = -offset; break;
                default: break;
                }
                device->SetTransform(texture_transform(stage), &matrix);
            }
        }
        // With top byte 1, mode >> 16 is at least 0x100, so an effect mode cannot be taken for a
        // simple program of class 1 above.
        if (top == 1) run_texture_effect_program(mode);
        return;
    }

    switch (mode) {
    case 0:
        st.colour_sel(0, SEL2, D);
        st.alpha_sel(0, SEL2, D);
        st.off(1);
        break;
    case 1:
    case 56: set_layer_stages(1); break;
    case 2:
    case 3:
    case 4: {
        // The mode number is itself the layer count, cut down to what the device can sample at
        // once.
        i32 layers = static_cast<i32>(mode);
        if (static_cast<u32>(layers) > caps.MaxSimultaneousTextures)
            layers = static_cast<i32>(caps.MaxSimultaneousTextures);
        set_layer_stages(layers);
        break;
    }
    case 5:
        st.colour(0, MOD, T, D);
        st.alpha_sel(0, SEL1, D);
        st.colour(1, MOD, T, C);
        st.alpha_sel(1, SEL1, D);
        st.off(2);
        break;
    // The second texture contributes only its alpha, multiplied by the diffuse alpha; the colour
    // passes through stage 1 unchanged.
    case 6:
        st.colour(0, MOD, T, D);
        st.alpha_sel(0, SEL1, D);
        st.colour_sel(1, SEL1, C);
        st.alpha(1, MOD, T, D);
        st.colour_off(2);
        break;
    case 7:
        // The two stages brighten by 2 and 4: texture and diffuse at 0.5 give 0.5 * 0.5 * 2 = 0.5,
        // and a second texture at 0.5 gives 0.5 * 0.5 * 4 = 1. Each stage's result is limited to 1
        // on its own.
        st.colour(0, MOD2X, T, D);
        st.alpha_sel(0, SEL1, D);
        st.colour(1, MOD4X, T, C);
        st.alpha_sel(1, SEL1, C);
        st.off(2);
        break;
    case 8:
        st.colour(0, MOD, T, D);
        st.alpha_sel(0, SEL1, D);
        // The diffuse alpha is the share of the second texture: at 0.25 the result is a quarter
        // second and three quarters first texture.
        st.colour(1, BLENDDIFFUSE, T, C);
        st.alpha_sel(1, SEL1, T);
        st.off(2);
        break;
    case 9:
    case 46:
    case 47:
    case 48:
    case 49:
    case 50:
        // With shader effects on, these modes write no stage settings here.
        if (!shader_effects) {
            st.colour_sel(0, SEL1, T);
            st.alpha_sel(0, SEL1, T);
            st.colour(1, MOD, D, C);
            st.alpha_sel(1, SEL1, C);
            st.off(2);
        }
        break;
    case 10:
        st.colour(0, MOD, T, D);
        st.alpha_sel(0, SEL1, T);
        st.colour(1, BUMPLUM, T, C);
        // An identity matrix with luminance scale 1 and offset 0 applies the bump texture's values
        // unscaled. They displace the coordinates of the following stage, which is why the
        // reflection texture is in stage 2.
        set_bumpenvmat00(1, float_state_bits(1.0f));
        set_bumpenvmat01(1, float_state_bits(0.0f));
        set_bumpenvmat10(1, float_state_bits(0.0f));
        set_bumpenvmat11(1, float_state_bits(1.0f));
        set_bumpenvlscale(1, float_state_bits(1.0f));
        set_bumpenvloffset(1, float_state_bits(0.0f));
        st.colour(2, MOD, T, C);
        // Stage 2 takes reflection coordinates but leaves the local viewer
        // and normal settings as they are.
        set_reflection(2, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 2, false);
        break;
    case 11:
        st.colour(0, MOD, T, D);
        st.alpha_sel(0, SEL1, T);
        st.tc(0, 0);
        st.colour_sel(1, SEL2, C);
        // Computes (1 - texture alpha) + current alpha - 0.5, so equal alphas from both stages
        // give an even 0.5. The blend factors set below then replace the target with the colour
        // times this alpha.
        st.alpha(1, ADDSIGNED, NT, C);
        st.tc(1, 1);
        set_alphablendenable(1);
        set_srcblend(D3DBLEND_SRCALPHA);
        set_destblend(D3DBLEND_ZERO);
        break;
    case 12:
    case 13:
        st.colour(0, MOD, D, T);
        st.alpha_sel(0, SEL1, T);
        st.tc(0, 0);
        if (light_map) {
            // Adds the light map, scaled by the texture factor, to the lit texture: current +
            // texture * factor. The plain multiply used elsewhere could only darken.
            st.colour(1, MULADD, T, F, C);
            st.alpha(1, MOD, C, D);
            st.tc(1, 0);
            st.off(2);
        } else {
            st.off(1);
        }
        break;
    case 14:
    case 15:
    case 16:
        if (!shader_effects) {
            st.colour(0, MOD, T, D);
            st.alpha(0, MOD, T, D);
            st.off(1);
        } else {
            // With shader effects on, only coordinates are prepared, including the reflection
            // vector on stage 1; the operations are not written.
            set_reflection(1, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 1);
        }
        st.tc(0, 0);
        st.tc(2, 0);
        st.tc(4, 0);
        break;
    case 17:
    case 18:
        if (!shader_effects || ps_major < 2) {
            st.colour(0, MOD, D, T);
            st.alpha_sel(0, SEL1, T);
            st.tc(0, 0);
            if (light_map) {
                // Stages 1 and 2 pass the result on untouched. They have to stay enabled, or the
                // cascade would end before the light map in stage 3.
                for (i32 stage = 1; stage <= 2; ++stage) {
                    st.colour_sel(stage, SEL1, C);
                    st.alpha_sel(stage, SEL1, C);
                }
                st.colour(3, MULADD, T, F, C);
                st.alpha(3, MOD, C, D);
                st.tc(3, 0);
                st.off(4);
            } else {
                st.off(1);
            }
        } else {
            set_reflection(1, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 1);
            st.tc(2, 0);
            st.tc(3, 0);
        }
        break;
    case 19:
        st.colour(0, MOD, D, T);
        st.alpha_sel(0, SEL1, T);
        st.off(1);
        break;
    case 20:
        st.colour(0, MOD, T, D);
        st.alpha_sel(0, SEL1, T);
        // The second texture's alpha is the share of the current colour here, so where it is 1 the
        // first texture stays and where it is 0 the second one shows.
        st.colour(1, BLENDTEXTURE, C, T);
        st.alpha(1, MOD, D, C);
        st.tc(1, 0);
        st.off(2);
        break;
    case 21:
        st.colour(0, MOD2X, T, D);
        st.alpha_sel(0, SEL1, T);
        st.off(1);
        break;
    case 22:
        st.colour(0, MOD, T, D);
        // The specular alpha is loaded only as the weight for stage 1: at 0.75 the result is three
        // quarters picture and one quarter specular colour. Stage 1 then puts the diffuse alpha in
        // its place as the final alpha.
        st.alpha_sel(0, SEL1, S);
        st.colour(1, BLENDCURRENT, C, S);
        st.alpha_sel(1, SEL1, D);
        st.off(2);
        break;
    case 23:
        st.colour(0, MOD, T, S);
        st.alpha_sel(0, SEL1, T);
        st.colour(1, ADD, C, S);
        st.alpha_sel(1, SEL1, C);
        st.off(2);
        break;
    // Blends two textures by the diffuse alpha first and applies the diffuse colour afterwards, so
    // both are lit alike. Both read coordinate set 0.
    case 24:
        st.colour_sel(0, SEL1, T);
        st.alpha_sel(0, SEL1, T);
        st.colour(1, BLENDDIFFUSE, T, C);
        st.alpha_sel(1, SEL1, T);
        st.tc(1, 0);
        st.colour(2, MOD, C, D);
        st.alpha_sel(2, SEL1, C);
        st.off(3);
        break;
    case 25:
        st.colour(0, MOD, T, D);
        st.alpha(0, MOD, T, D);
        st.colour(1, MOD, C, T);
        st.alpha_sel(1, SEL1, C);
        st.clamp(1);
        st.off(2);
        break;
    case 26:
        st.colour_sel(0, SEL1, T);
        st.alpha_sel(0, SEL1, T);
        st.colour(1, BLENDDIFFUSE, T, C);
        st.alpha_sel(1, SEL1, T);
        st.tc(1, 0);
        st.colour(2, MOD, T, C);
        st.alpha_sel(2, SEL1, C);
        // The third texture uses coordinate set 1 and is clamped so that it does not repeat; both
        // settings are undone by this mode's row in undo_row.
        st.tc(2, 1);
        st.clamp(2);
        st.colour(3, MOD, C, D);
        st.alpha_sel(3, SEL1, C);
        st.off(4);
        break;
    case 27:
        st.colour_sel(0, SEL1, T);
        st.alpha_sel(0, SEL1, T);
        st.colour(1, BLENDDIFFUSE, T, C);
        st.alpha_sel(1, SEL1, T);
        st.colour(2, MOD, C, D);
        // Replaces the alpha with the specular one just before stage 3 needs it as a blend weight,
        // as in mode 22.
        st.alpha_sel(2, SEL1, S);
        st.colour(3, BLENDCURRENT, C, S);
        st.alpha_sel(3, SEL1, C);
        st.off(4);
        break;
    case 28:
        st.colour(0, MOD, T, D);
        st.alpha_sel(0, SEL1, T);
        st.colour(1, MOD, C, T);
        st.alpha_sel(1, SEL1, S);
        st.clamp(1);
        st.colour(2, BLENDCURRENT, C, S);
        st.alpha_sel(2, SEL1, D);
        st.off(3);
        break;
    // Blends two textures, multiplies by a clamped third, lights the result and mixes in the
    // specular colour, which takes five stages. The specular alpha may be loaded only in stage 3,
    // directly before the blend that uses it.
    case 29:
        st.colour_sel(0, SEL1, T);
        st.alpha_sel(0, SEL1, T);
        st.colour(1, BLENDDIFFUSE, T, C);
        st.alpha_sel(1, SEL1, T);
        st.colour(2, MOD, T, C);
        st.alpha_sel(2, SEL1, C);
        st.clamp(2);
        st.colour(3, MOD, C, D);
        st.alpha_sel(3, SEL1, S);
        st.colour(4, BLENDCURRENT, C, S);
        st.alpha_sel(4, SEL1, C);
        st.off(5);
        break;
    case 30:
        st.colour(0, MOD, T, D);
        st.alpha_sel(0, SEL1, T);
        st.colour(1, MOD, T, C);
        st.alpha(1, MOD, T, C);
        st.clamp(1);
        st.off(2);
        break;
    // Changes only the coordinate index; the stage operations keep whatever was set before.
    case 31: st.tc(1, 0); break;
    case 32:
        st.tc(0, 0);
        st.tc(1, 0);
        break;
    case 33:
        st.colour(0, MOD, T, S);
        st.alpha(0, MOD, T, D);
        st.tc(0, 0);
        st.off(1);
        break;
    case 38:
    case 39:
        st.colour(0, MOD, T, F);
        st.alpha_sel(0, SEL1, T);
        st.tc(0, 0);
        // The weight is the first texture's alpha: at 1 the tinted first texture covers the
        // second, at 0 the second shows. Mode 38 then lights the mixture in an extra stage, while
        // mode 39 ends here.
        st.colour(1, BLENDCURRENT, C, T);
        st.alpha_sel(1, SEL1, mode == 38 ? C : T);
        st.tc(1, 0);
        if (mode == 38) {
            st.colour(2, MOD, C, D);
            st.alpha_sel(2, SEL1, C);
            st.off(3);
        } else {
            st.off(2);
        }
        break;
    case 40:
    case 41:
    case 42:
    case 43:
    case 58:
    case 59:
        st.colour_sel(0, SEL1, T);
        st.alpha_sel(0, SEL1, T);
        st.tc(0, 0);
        st.clamp(0);
        st.off(1);
        break;
    case 44:
        for (i32 stage = 0; stage < 2; ++stage) {
            st.colour_sel(stage, SEL1, T);
            st.alpha_sel(stage, SEL1, T);
            st.tc(stage, static_cast<u32>(stage));
        }
        st.off(2);
        break;
    case 45:
        for (i32 stage = 0; stage < 3; ++stage) {
            st.colour_sel(stage, SEL1, T);
            st.alpha_sel(stage, SEL1, T);
            st.tc(stage, static_cast<u32>(stage));
            st.clamp(stage);
        }
        st.off(3);
        break;
    case 54:
    case 55:
        st.colour(0, MOD, T, D);
        // The factor's alpha is loaded as the strength of stage 1, which adds current alpha *
        // texture to the colour: at 0.5, half the second texture is added. The diffuse alpha then
        // becomes the final alpha.
        st.alpha_sel(0, SEL1, F);
        st.tc(0, 0);
        if (mode == 54) st.wrap(0);
        st.colour(1, MODALPHA_ADDCOLOR, C, T);
        st.alpha_sel(1, SEL1, D);
        if (mode == 54)
            st.clamp(1);
        else
            set_reflection(1, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 1);
        st.off(2);
        break;
    case 57:
        st.colour_sel(0, SEL1, T);
        st.alpha_sel(0, SEL1, T);
        st.tc(0, 0);
        st.clamp(0);
        // Mixes towards the factor's colour by the first texture's alpha: at 1 the texture stays,
        // at 0 only the factor colour remains.
        st.colour(1, BLENDCURRENT, T, F);
        st.alpha_sel(1, SEL1, F);
        st.tc(1, 0);
        st.clamp(1);
        st.off(2);
        break;
    case 60:
        st.colour_sel(0, SEL1, T);
        st.alpha_sel(0, SEL1, T);
        st.tc(0, 0);
        st.clamp(0);
        st.colour_sel(1, SEL1, C);
        // Fades the texture's alpha by the factor's alpha without touching its colour.
        st.alpha(1, MOD, C, F);
        st.off(2);
        break;
    case 62:
        st.colour_sel(0, SEL1, T);
        st.alpha_sel(0, SEL1, T);
        break;
    case 63:
        // This program sets the factor on the device behind the cache's
        // back; read_texture_factor brings the two together again.
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FF);
        // The factor is opaque blue, so only the blue channel of the first texture survives. Stage
        // 1 then fetches its own texture's alpha, which stage 2 uses as the share of this colour
        // against the third texture.
        st.colour(0, MOD, T, F);
        st.alpha_sel(0, SEL1, T);
        st.tc(0, 0);
        st.colour_sel(1, SEL1, C);
        st.alpha_sel(1, SEL1, T);
        st.tc(1, 0);
        st.colour(2, BLENDCURRENT, C, T);
        st.alpha_sel(2, SEL1, T);
        st.tc(2, 0);
        st.off(3);
        break;
    default:
        // 34-37, 51-53 and 61 are drawn by pixel shaders.
        break;
    }
}

// Brings the stages from the current mode to the pending one: reset, undo the old program, run the
// new one, then put the blend and tint stages on top. The later steps overwrite settings of the
// earlier ones, so the order matters. The current glow pass and shader ids are compared but not
// stored here; they must still hold the old values during this call.
void Sys3d::apply_stage_mode() {
    // An effect depends on the clock, so its program has to run again even when no pending value
    // has changed.
    const bool effect = TexEffect::is_effect_mode(pending.stage_mode);
    if (pending.tint_stage == -1) {
        current.tint_color = pending.tint_color;
    } else if (pending.tint_color != current.tint_color) {
        set_texturefactor(pending.tint_color);
        current.tint_color = pending.tint_color;
    }

    if (pending.stage_mode == current.stage_mode && pending.blend_stage == current.blend_stage &&
        pending.tint_stage == current.tint_stage && pending.glow_pass == current.glow_pass &&
        pending.vertex_shader_id == current.vertex_shader_id && pending.pixel_shader_id == current.pixel_shader_id &&
        pending.light_map_layer == current.light_map_layer && !effect)
        return;

    Stages st{*this};
    // Programs switch on only the transforms they need, so every stage starts without one.
    for (i32 stage = 0; stage < kStages; ++stage) set_texturetransformflags(stage, D3DTTFF_DISABLE);

    const u32 previous = current.stage_mode;
    undo_stage_program(previous);

    for (i32 stage = 0; stage < kStages; ++stage) set_resultarg(stage, D3DTA_CURRENT);
    // The glow mask programs point stages 1 to 3 at coordinate set 0. Mode 56 has no row in
    // undo_row, so its change to stage 1 is taken back here.
    if (current.glow_pass == 2 && is_one_of(previous, {12, 13, 17, 18, 56})) {
        for (i32 stage = 1; stage <= 3; ++stage) st.tc(stage, static_cast<u32>(stage));
    }

    const u32 mode = pending.stage_mode;
    if (pending.glow_pass == 2)
        run_glow_mask_program(mode);
    else
        run_stage_program(mode);

    const i32 b = pending.blend_stage;
    if (b != -1) {
        if (mode == 0) {
            st.colour(0, MOD, T, D);
            st.alpha(0, MOD, T, D);
            st.clamp(0);
            set_mipfilter(0, D3DTEXF_NONE);
        } else {
            // Lays the blend stage's texture over the finished colour by its own alpha. It is
            // clamped and read without mipmaps.
            st.colour(b, BLENDTEXTURE, T, C);
            st.alpha_sel(b, SEL1, T);
            st.clamp(b);
            set_mipfilter(b, D3DTEXF_NONE);
            // These modes get one more stage that adds the diffuse colour as a + b - a * b, so the
            // cascade ends one stage later than in the other modes.
            if (mode == 9 || (mode >= 46 && mode <= 50)) {
                if (b + 1 < kStages) st.colour(b + 1, ADDSMOOTH, C, D);
                if (b + 2 < kStages) st.off(b + 2);
            } else if (b + 1 < kStages) {
                st.off(b + 1);
            }
        }
    }

    // Remembered so that the next call knows which program to undo.
    current.stage_mode = mode;
    current.blend_stage = b;
    current.light_map_layer = pending.light_map_layer;

    const i32 t = pending.tint_stage;
    if (t != -1) {
        // Mode 0 has no texture to keep, so the tint is multiplied directly with the diffuse
        // colour in stage 0.
        if (mode == 0) {
            st.colour(0, MOD, F, D);
            st.alpha(0, MOD, F, D);
        } else if (!is_one_of(mode, {12, 13, 17, 18, 38, 39, 46, 47, 48, 49, 50, 56, 57})) {
            // Multiplies everything so far by the tint colour and ends the cascade after it. The
            // modes excluded above get no such stage; 38, 39 and 57, for instance, already use the
            // factor in their own programs.
            st.colour(t, MOD, F, C);
            st.alpha(t, MOD, F, C);
            if (t + 1 < kStages) st.off(t + 1);
        }
    }
    current.tint_stage = t;
}
