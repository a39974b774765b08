// The pending material state, its setters, and the apply that compares it
// with what the device has and issues only what changed.
#include <cstring>
#include <initializer_list>

#include "engine/device/pixel_shader_pool.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_animation.h"
#include "engine/texfx/tex_effect.h"

namespace {

bool is_one_of(u32 value, std::initializer_list<u32> list) {
    for (u32 v : list)
        if (v == value) return true;
    return false;
}

// The top byte sorts stage modes into families: 1 names a texture effect and its layer, while the
// stale mark 0x3000002 gives 3 and so matches no effect.
u32 top_byte(u32 mode) { return mode >> 24; }

}  // namespace

// ---------------------------------------------------------------------------
// Setters of the pending state

u32 Sys3d::filter_effect_flags(u32 flags) const {
    // Bit 0x20 survives only with blend mode 26 pending, so the result depends on the blend mode
    // set beforehand. With blend mode 10, 0x82E loses 0xE because of 0x800, then 0x20, and comes
    // back as 0x800.
    if (flags & 0x800) flags &= ~0xEu;
    if (pending.blend_mode != 26) flags &= ~0x20u;
    return flags;
}

// Mirroring is not part of the raster word, so apply_raster_word would see an unchanged word and
// keep the old winding. The cull mode is therefore issued here at once. While the word is still
// stale nothing is sent, and the next apply_raster_word picks up the new flag.
void Sys3d::set_mirrored(i32 flag) {
    if (flag == mirrored) return;
    mirrored = flag;
    if (current.raster_word != kStaleRasterWord) issue_cull(current.raster_word & 0xF);
}

// The stale marks make the first real value set afterwards compare as different. The blend mark
// 242 lies past the last table row and the raster mark has 15 in each nibble, so neither selects a
// state. The tint colour is not touched here; the caller has to level it.
static void make_stale(MaterialState& state) {
    state.vertex_kind = kStaleVertexKind;
    state.blend_mode = kStaleBlendMode;
    state.stage_mode = kStaleStageMode;
    state.filter_preset = kStaleFilterPreset;
    state.effect_flags = kStaleEffectFlags;
    state.raster_word = kStaleRasterWord;
    state.light_map_layer = -1;
    state.glow_pass = 0;
    state.blend_stage = -1;
    state.tint_stage = -1;
    state.vertex_shader_id = -1;
    state.pixel_shader_id = -1;
    std::memset(state.texture_animation, 0, sizeof state.texture_animation);
}

// Calls the device without a null check, so callers test it first.
void Sys3d::end_kept_blend() {
    blend_kept = 0;
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    // The layout there is not the one the commit remembers.
    forget_vertex_layout();
}

// After this both sides hold the same stale marks, so nothing is due until a setter changes the
// pending side. A kept blend is ended first, because that step reads the current vertex kind,
// which make_stale overwrites.
void Sys3d::prime_material_state() {
    if (blend_kept && device) end_kept_blend();
    blend_kept = 0;
    commit_for_blend = 0;
    make_stale(pending);
    make_stale(current);
    forget_material_colours();
    forget_fixed_function_bindings();
    // make_stale leaves the tint colour out, so a leftover difference here would count as a change
    // in the next commit's comparison.
    pending.tint_color = current.tint_color;
    // Has to come after end_kept_blend, which can raise this flag through forget_vertex_layout.
    changed = 0;
    vertex_shader_in_use = 0;
    cel_stage_set = 0;
    std::memset(texture_transform_requests, 0, sizeof texture_transform_requests);
    transform_requests_held = 0;
}

void Sys3d::forget_vertex_layout() {
    // Only the layout is not the commit's: it set no shader, and it gave the
    // blend states back, so the rest of the applied state stands and the
    // next commit sends the layout alone (a person's head after its body
    // commits nothing else). A cel set-up is made for the layout it was
    // applied with: it is given back and made again by a full commit.
    if (fixed_function_fvf != 0) shaders_off = 1;
    // Zero matches no real vertex format, so the next fixed-function bind_shaders sends the FVF
    // again. With shaders_off raised above, it does so without also clearing a vertex shader that
    // is already off.
    fixed_function_fvf = 0;
    if (!cel_stage_set || current.vertex_kind == kStaleVertexKind) return;
    // A stale current kind differs from the pending one, so the next apply enters its full branch
    // and reaches end_fixed_cel_shading. The changed flag is needed as well, or the apply would
    // leave by its short path.
    current.vertex_kind = kStaleVertexKind;
    changed = 1;
}

void Sys3d::reprime_material_state() {
    // The device was reset: its blend states and layout are the defaults.
    blend_kept = 0;
    commit_for_blend = 0;
    // The applied values are copied out first because the steps below overwrite them with stale
    // marks. Each is then replayed through its setter.
    const u32 blend = current.blend_mode;
    const u32 stage = current.stage_mode;
    const i32 clock = effect_clock;
    const u32 filter = current.filter_preset;
    const u32 raster = current.raster_word;
    const u32 flags = current.effect_flags;
    const u8 kind = current.vertex_kind;
    forget_material_colours();
    forget_fixed_function_bindings();

    // Both sides are marked stale before the setter runs, so that the saved value differs from
    // either of them and is not taken for one already in force.
    pending.blend_mode = current.blend_mode = kStaleBlendMode;
    set_blend_mode(blend);
    pending.stage_mode = current.stage_mode = kStaleStageMode;
    set_stage_mode(stage);
    // The clock has no pending and current pair; it borrows the stage mark so that the saved time
    // differs from the stored one.
    effect_clock = static_cast<i32>(kStaleStageMode);
    set_effect_clock(clock);
    pending.filter_preset = current.filter_preset = kStaleFilterPreset;
    select_filter_preset(filter);
    pending.raster_word = current.raster_word = kStaleRasterWord;
    set_raster_word(raster);
    // The fresh device has the default cull mode; the raster word must be
    // back on it before anything else is drawn.
    apply_raster_word();
    pending.effect_flags = current.effect_flags = kStaleEffectFlags;
    current.vertex_kind = kStaleVertexKind;
    // The kind is restored on the pending side only, which leaves it different from the stale
    // current one and forces a full commit. If no kind had been applied before the reset, there is
    // nothing to force.
    pending.vertex_kind = kind;
    if (kind != kStaleVertexKind) changed = 1;
    set_effect_flags(flags);
    // The light map layer is not replayed: both sides go back to -1.
    pending.light_map_layer = current.light_map_layer = -1;
}

// ---------------------------------------------------------------------------
// Apply

void Sys3d::compute_blend_and_tint_stages() {
    // Picks the texture stage that carries the blend and the one that carries the tint, -1 meaning
    // none. The work starts from the pending values, so a mode that matches no branch, such as
    // 0x40000 with blend mode 0, keeps the earlier stages until the flag tests below. The flags
    // are a reference, so bits cleared here are cleared in the pending state.
    u32 mode = pending.stage_mode;
    u32& flags = pending.effect_flags;
    i32 blend_stage = pending.blend_stage;
    i32 tint_stage = pending.tint_stage;
    if (mode < 0x10000) {
        if (mode == 0) {
            blend_stage = tint_stage = 0;
        } else if (is_one_of(mode, {1, 19, 21})) {
            blend_stage = tint_stage = 1;
        } else if (is_one_of(mode, {2, 5, 6, 8, 20, 23, 38, 39, 54, 55})) {
            blend_stage = tint_stage = 2;
        } else if (is_one_of(mode, {3, 12, 13, 17, 18})) {
            blend_stage = tint_stage = 3;
        } else if (mode == 4) {
            blend_stage = tint_stage = 4;
        } else if (is_one_of(mode, {14, 15, 16})) {
            // These modes tint one stage before they blend, instead of doing both in the same
            // stage.
            blend_stage = 2;
            tint_stage = 1;
        } else if (is_one_of(mode, {56, 57, 60})) {
            blend_stage = -1;
            tint_stage = 4;
        } else {
            blend_stage = tint_stage = -1;
        }
    } else if (mode <= 0xFFFFFF) {
        // The blend modes listed win over the 0x20000 bit: 0x20004 gives blend -1 and tint 1 with
        // blend mode 5, but 1 and 1 with blend mode 10.
        if ((mode & 0x10000) || is_one_of(pending.blend_mode, {3, 5, 6, 7, 8, 49})) {
            blend_stage = -1;
            tint_stage = 1;
        } else if (mode & 0x20000) {
            blend_stage = tint_stage = 1;
        }
    } else if (top_byte(mode) == 1) {
        const TexEffect* effect = tex_effect_res.get(TexEffect::effect_of(mode));
        const i32 layer = TexEffect::layer_of(mode);
        // The stage after the layer's own stages is taken, since stages count from 0: a layer of 2
        // stages fills 0 and 1 and leaves 2. A missing effect or a layer out of range gives -1,
        // tested before the layer array is read.
        blend_stage = tint_stage = effect && layer < TexEffect::kMaxLayers ? effect->layers[layer].stage_count : -1;
    }

    // Without shader effects, mode 14 keeps blend stage 2 but loses tint stage 1.
    if (mode >= 12 && mode <= 18 && !shader_effects) tint_stage = -1;
    // Stage and flags are kept in step: either both stand or both are cleared. The blend needs 0x4
    // and 0x8 together, so flags 0x84 in mode 1 end as 0x80, with blend stage -1 and tint stage 1.
    if (blend_stage == -1 || (flags & 0xC) != 0xC) {
        flags &= ~0xCu;
        blend_stage = -1;
    }
    if (tint_stage == -1 || !(flags & 0x80)) {
        flags &= ~0x80u;
        tint_stage = -1;
    }
    // Stages count from 0, so a device with 4 simultaneous textures ends at stage 3, and the blend
    // stage 4 of mode 4 is dropped along with its flags.
    if (blend_stage != -1 && static_cast<u32>(blend_stage) >= caps.MaxSimultaneousTextures) {
        blend_stage = -1;
        flags &= ~0xCu;
    }
    pending.blend_stage = blend_stage;
    pending.tint_stage = tint_stage;
}

// Brings the device in line with the pending state before a draw. The flags and modes are first
// reduced to a combination that can be drawn, then the shader is chosen, the differences are
// issued, and the shaders are bound last, because their choice reads the state just applied.
void Sys3d::apply_material_state() {
    run_before_draw();
    if (!changed) {
        // Animations, transform requests and shader constants can differ from draw to draw while
        // the material stays the same, so they are handled even when no setter reported a change.
        apply_texture_animations();
        apply_texture_transform_requests();
        bind_shaders();
        return;
    }

    u32 mode = pending.stage_mode;
    u32& flags = pending.effect_flags;
    if ((flags & 0x40) && !is_one_of(mode, {22, 23, 27, 28, 29, 33, 36, 37})) flags &= ~0x40u;
    if (is_one_of(mode, {22, 23, 33})) flags &= ~0xEu;
    // 0x40 excludes the other effects apart from 0x4000 and 0x80: in mode 27, 0x40C1 becomes
    // 0x40C0.
    if (flags & 0x40) flags = 0x40 | (flags & 0x4000) | (flags & 0x80);
    // Runs after the reduction above, which may have removed 0x20. In mode 27 with blend mode 26,
    // flags 0x60 shrink to 0x40 and the blend mode falls back to 0.
    if (pending.blend_mode == 26 && !(flags & 0x20)) pending.blend_mode = 0;
    // These modes always tint. The bit is set after the 0x40 reduction and before the stages are
    // computed, so that the tint keeps its stage 2.
    if (is_one_of(mode, {38, 39, 54, 55})) flags |= 0x80;
    // For an effect mode the stage computation proposes the same stage for blend and tint; with
    // this bit gone only the blend can keep it.
    if (top_byte(mode) == 1) flags &= ~0x80u;

    // The bump path needs all of these at once. If one fails, the bump modes are replaced below by
    // plain ones, so the code after this point sees them only when the path is on.
    bool bump_path = bump_shader_path && pending.vertex_kind == 5 && (flags & 0x1) &&
                     (pending.blend_mode == 20 || pending.blend_mode == 21) &&
                     (mode == 9 || (mode >= 46 && mode <= 50));
    if (bump_path) {
        // Stage 4 is the fifth one, so it exists only with more than 4 simultaneous textures.
        bool wide = caps.MaxSimultaneousTextures > 4;
        if ((flags & 0xC) && wide) {
            pending.blend_stage = 4;
        } else {
            flags &= ~0xCu;
            pending.blend_stage = -1;
        }
        if ((flags & 0x80) && wide) {
            pending.tint_stage = 4;
        } else {
            flags &= ~0x80u;
            pending.tint_stage = -1;
        }
    } else {
        if (pending.blend_mode == 20)
            pending.blend_mode = 0;
        else if (pending.blend_mode == 21)
            pending.blend_mode = 10;
        // The replacement is written into the pending state and must precede the stage
        // computation, which reads it: mode 9 becomes 1 and so gets stage 1 for blend and tint.
        if (mode == 9 || (mode >= 46 && mode <= 50)) pending.stage_mode = 1;
        flags &= ~0x1u;
        compute_blend_and_tint_stages();
    }

    // Animations end with the draw they were set for.
    for (i32 stage = 0; animations_held && stage < kStages; ++stage) {
        // Only the applied entry is reset and cleared. An animation still pending for the stage is
        // applied again further down, after this reset.
        if (current.texture_animation[stage]) {
            current.texture_animation[stage]->reset(stage);
            current.texture_animation[stage] = nullptr;
        }
    }

    // Shader choice: the vertex-shader set's variant is chosen when the
    // shaders are bound (its key reads the stages this commit applies), so
    // the pending id stays the bound one here.
    pending.vertex_shader_id = current.vertex_shader_id;
    // Chosen from the pending side before the comparison, so that a different pixel shader alone
    // is enough to enter the full branch.
    const PixelShaderEntry* pixel_shader = choose_pixel_shader(pending);
    pending.pixel_shader_id = pixel_shader ? pixel_shader->index : -1;

    // An effect stage mode passes this test even when every field matches. The vertex shader id
    // never decides it, having just been copied from the current side.
    if (pending.vertex_kind != current.vertex_kind || pending.stage_mode != current.stage_mode ||
        pending.blend_mode != current.blend_mode || pending.effect_flags != current.effect_flags ||
        pending.blend_stage != current.blend_stage || pending.tint_stage != current.tint_stage ||
        pending.tint_color != current.tint_color || pending.raster_word != current.raster_word ||
        pending.filter_preset != current.filter_preset || pending.glow_pass != current.glow_pass ||
        pending.vertex_shader_id != current.vertex_shader_id || pending.pixel_shader_id != current.pixel_shader_id ||
        pending.light_map_layer != current.light_map_layer || top_byte(pending.stage_mode) == 1) {
        // The cel set-up gives its stage and lighting back before the new
        // state is applied over them.
        end_fixed_cel_shading();
        apply_blend_mode();
        apply_stage_mode();
        apply_filter_preset();
        apply_raster_word();
        changed = 0;
        // Recorded only after apply_blend_mode, which compares the two glow passes itself. The
        // vertex kind and effect flags are recorded later, in bind_shaders.
        current.glow_pass = pending.glow_pass;
    }

    // The order matters where an animation and a request touch the same stage: the later call has
    // the last word, which is the animation on the bump path and the request otherwise.
    if (bump_path) {
        apply_texture_transform_requests();
        apply_texture_animations();
    } else {
        apply_texture_animations();
        apply_texture_transform_requests();
    }
    bind_shaders();
}

void Sys3d::apply_texture_animations() {
    if (!animations_held) {
        // The time counts for one draw only and is dropped even when no animation is there to use
        // it.
        animation_time = 0;
        return;
    }
    for (i32 stage = 0; stage < kStages; ++stage) {
        if (pending.texture_animation[stage]) {
            pending.texture_animation[stage]->apply(stage, animation_time);
            // Remembered so that the next changed commit can reset the animation on this stage.
            current.texture_animation[stage] = pending.texture_animation[stage];
        }
    }
    animation_time = 0;
}

void Sys3d::apply_texture_transform_requests() {
    // Requests are not cleared once sent; they are repeated at each draw until their entries
    // become zero. The flag is recomputed on the way, so after one pass that finds no request the
    // later calls return here.
    if (!transform_requests_held) return;
    u8 held = 0;
    for (i32 stage = 0; stage < kStages; ++stage) {
        if (!texture_transform_requests[stage]) continue;
        set_texturetransformflags(stage, texture_transform_requests[stage]);
        held = 1;
    }
    transform_requests_held = held;
}

void Sys3d::set_render_state_direct(D3DRENDERSTATETYPE state, u32 value) { device->SetRenderState(state, value); }

void Sys3d::bind_shaders() {
    // Kept because the next line overwrites it, and the vertex blend switch below needs to know
    // which kind is being left.
    const u8 old_kind = current.vertex_kind;
    current.vertex_kind = pending.vertex_kind;
    // The kind and flags move to the current side before the variant is looked up, since its key
    // is read from there.
    current.effect_flags = pending.effect_flags;

    VertexShaderVariant* variant =
        vertex_shader_set ? vertex_shader_set->get_variant(current.vertex_kind, static_cast<i32>(current.stage_mode),
                                                           current.raster_word, current.effect_flags, stage_states)
                          : nullptr;
    if (variant) {
        if (variant->index != bound_vertex_shader) {
            device->SetVertexShader(variant->shader);
            device->SetVertexDeclaration(variant->declaration);
            // A declaration replaces the FVF on the device. Clearing both records makes the next
            // fixed-function draw turn the shader off and send its FVF again.
            fixed_function_fvf = 0;
            shaders_off = 0;
            bound_vertex_shader = variant->index;
            ++vertex_shader_switches;
            // Must precede update_constants, so that a newly bound variant gets its whole set of
            // constants and not just those changed since the last draw.
            vertex_shader_set->changed_bits = VSCHANGE_ALL;
        }
        current.vertex_shader_id = variant->index;
        vertex_shader_in_use = 1;
        vertex_shader_set->update_constants(variant);
    } else {
        current.vertex_shader_id = -1;
        const VertexFormatInfo* info = vertex_format_info(current.vertex_kind);
        // A kind without format information always enters here: the shader is turned off but no
        // FVF is sent, and the record stays 0.
        if (!info || info->fvf != fixed_function_fvf) {
            if (!shaders_off) device->SetVertexShader(nullptr);
            if (info) device->SetFVF(info->fvf);
            fixed_function_fvf = info ? info->fvf : 0;
        }
        // The mark spares one SetVertexShader call and is used up by this bind.
        shaders_off = 0;
        bound_vertex_shader = -1;
        vertex_shader_in_use = 0;
    }

    // Kind 8 is drawn with one weight per vertex, which blends two matrices, hence the capability
    // test. The state is touched only on entering or leaving that kind.
    if (current.vertex_kind != old_kind && caps.MaxVertexBlendMatrices > 1) {
        if (current.vertex_kind == 8)
            set_render_state_direct(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
        else if (old_kind == 8)
            set_render_state_direct(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    }

    apply_fixed_cel_shading(variant == nullptr);
    // Asked again here: the HDR pass the choice depends on changes between
    // draws without a change of the material state.
    PixelShaderEntry* pixel_shader = choose_pixel_shader(current);
    if (!pixel_shader) {
        current.pixel_shader_id = -1;
        // The null shader is sent once, and later draws without one skip the call. The bound index
        // becomes -1 so that the next real shader is set even if it is the one used before.
        if (!no_pixel_shader) device->SetPixelShader(nullptr);
        no_pixel_shader = 1;
        bound_pixel_shader = -1;
        return;
    }
    if (pixel_shader->index != bound_pixel_shader) {
        device->SetPixelShader(pixel_shader->shader);
        no_pixel_shader = 0;
        bound_pixel_shader = pixel_shader->index;
        ++pixel_shader_switches;
    }
    current.pixel_shader_id = pixel_shader->index;
    // Constants are set for each draw, also when the shader itself stays bound.
    pixel_shader_pool->set_constants(pixel_shader, (current.effect_flags & 0x80) != 0);
    // 0x2000 wins when both bits are set; 0x4000 alone opens all four colour channels. Draws
    // without a pixel shader have already returned and do not get here.
    if (current.effect_flags & 0x2000)
        set_depth_only_states();
    else if (current.effect_flags & 0x4000)
        set_colorwriteenable(0xF);
}

// Takes the state as an argument because the commit asks for the pending side and bind_shaders for
// the current one. Null means no pixel shader.
PixelShaderEntry* Sys3d::choose_pixel_shader(const MaterialState& state) {
    if (!pixel_shader_pool) return nullptr;
    return pixel_shader_pool->get_shader(state.vertex_kind, i32(state.blend_mode), i32(state.stage_mode),
                                         i32(state.effect_flags));
}

// ---------------------------------------------------------------------------
// Blend mode

namespace {

// In a table row this means the device keeps whatever the previous material set.
constexpr i8 kDash = -1;
constexpr u8 W = D3DTADDRESS_WRAP;
constexpr u8 C = D3DTADDRESS_CLAMP;

// kOff sends no factors, so the zeros in those rows never reach the device. kOffKeepFactors
// disables blending but still sets the factors.
enum BlendKind : i8 { kOff = 0, kOn = 1, kOffKeepFactors = 2, kOnlyWithoutColorWrite = 3 };

struct BlendRow {
    i8 lighting, ztest, zwrite;
    u8 address_stages;  // stages 0..n-1
    u8 address;
    i8 blend;  // BlendKind or kDash
    u8 src, dst;
    i8 alpha_test, specular;
};

constexpr u8 ZERO = D3DBLEND_ZERO, ONE = D3DBLEND_ONE, SC = D3DBLEND_SRCCOLOR, ISC = D3DBLEND_INVSRCCOLOR,
             SA = D3DBLEND_SRCALPHA, ISA = D3DBLEND_INVSRCALPHA, IDA = D3DBLEND_INVDESTALPHA,
             IDC = D3DBLEND_INVDESTCOLOR;

// Indexed directly by blend mode, so the order of rows is fixed and the bound in apply_blend_mode
// has to follow the size. Row 43 changes no state at all. Row 24 multiplies the source by zero and
// the target by one, which leaves the colour as it was on devices that cannot mask colour writes.
const BlendRow blend_rows[51] = {
    /* 0 */ {1, 1, 1, 2, W, kOff, 0, 0, 0, 0},
    /* 1 */ {1, 1, 1, 1, W, kOff, 0, 0, 1, 0},
    /* 2 */ {0, 0, 0, 1, W, kOffKeepFactors, SA, ISA, 0, 0},
    /* 3 */ {0, 0, 0, 1, C, kOn, SA, ISA, 0, 0},
    /* 4 */ {0, kDash, kDash, 1, C, kOn, SA, ISA, 0, 0},
    /* 5 */ {0, 0, 0, 1, C, kOn, SA, ONE, 0, 0},
    /* 6 */ {0, 0, 0, 1, C, kOn, ONE, ONE, 0, 0},
    /* 7 */ {0, 0, 0, 1, C, kOn, ZERO, ISC, 0, 0},
    /* 8 */ {0, 0, 0, 1, C, kOn, IDC, ONE, 0, 0},
    /* 9 */ {0, 0, 0, 1, W, kOn, SA, ISA, 0, 0},
    /* 10 */ {1, 1, 1, 1, W, kOn, SA, ISA, 1, 0},
    /* 11 */ {1, 1, 1, 1, W, kOn, ONE, ONE, 1, 0},
    /* 12 */ {1, 1, 1, 1, W, kOn, ZERO, SC, 1, 0},
    /* 13 */ {1, 1, 1, 1, W, kOn, SA, ISA, 1, 0},
    /* 14 */ {0, 1, 1, 2, W, kOff, 0, 0, 0, 0},
    /* 15 */ {0, 1, 1, 1, W, kOn, SA, ISA, 1, 0},
    /* 16 */ {0, 1, 0, 1, W, kOn, SA, ISA, 1, 0},
    /* 17 */ {0, 1, 1, 1, W, kOn, SA, ONE, 1, 0},
    /* 18 */ {0, 1, 1, 1, W, kOn, SA, SC, 1, 0},
    /* 19 */ {0, 1, 1, 1, W, kOn, SA, ISA, 1, 0},
    /* 20 */ {1, 1, 1, 3, W, kOn, SA, ISA, 0, 0},
    /* 21 */ {1, 1, 1, 3, W, kOn, SA, ISA, 1, 0},
    /* 22 */ {1, 1, 1, 2, W, kOn, SA, ZERO, kDash, kDash},
    /* 23 */ {0, 0, 0, 1, W, kOn, SA, ONE, 1, 0},
    /* 24 */ {0, 1, 0, 0, W, kOnlyWithoutColorWrite, ZERO, ONE, 0, 0},
    /* 25 */ {0, 0, 0, 0, W, kOn, SA, ISA, 0, 0},
    /* 26 */ {1, 1, 1, 1, W, kOn, SC, ZERO, 0, 0},
    /* 27 */ {0, 0, 0, 1, W, kOn, IDA, ONE, 0, 0},
    /* 28 */ {0, 0, 0, 1, W, kOn, SA, ONE, 1, 0},
    /* 29 */ {0, 1, 0, 1, W, kOn, SA, ISA, kDash, 0},
    /* 30 */ {1, 1, 1, 1, W, kOff, 0, 0, 0, 1},
    /* 31 */ {1, 1, 1, 1, W, kOn, SA, ISA, 1, 1},
    /* 32 */ {0, 0, 0, 0, W, kOn, ONE, ONE, 0, 0},
    /* 33 */ {0, 0, 0, 1, C, kOn, ONE, ONE, 0, 0},
    /* 34 */ {0, 1, 0, 1, W, kOn, SA, ISA, 0, 0},
    /* 35 */ {0, 0, 0, 1, C, kOff, 0, 0, 0, 0},
    /* 36 */ {0, 0, 0, 1, C, kOff, 0, 0, 0, 0},
    /* 37 */ {0, 0, 0, 0, W, kOff, 0, 0, 0, 0},
    /* 38 */ {0, 0, 0, 0, W, kOff, 0, 0, 0, 0},
    /* 39 */ {0, 0, 0, 0, W, kOff, 0, 0, 0, 0},
    /* 40 */ {0, 0, 0, 0, W, kOff, 0, 0, 0, 0},
    /* 41 */ {0, 1, 1, 1, W, kOff, 0, 0, 1, 0},
    /* 42 */ {0, 1, 1, 1, W, kOff, 0, 0, 1, 0},
    /* 43 */ {kDash, kDash, kDash, 0, W, kDash, 0, 0, kDash, kDash},
    /* 44 */ {0, 0, 0, 0, W, kOn, ONE, ONE, 0, 0},
    /* 45 */ {0, 0, 0, 0, W, kOff, 0, 0, 0, 0},
    /* 46 */ {0, 0, 0, 0, W, kOff, 0, 0, 0, 0},
    /* 47 */ {0, 0, 0, 0, W, kOn, SA, ONE, 0, 0},
    /* 48 */ {0, 0, 0, 0, W, kOn, ONE, ONE, 0, 0},
    /* 49 */ {1, 0, 0, 1, C, kOn, SA, ISA, 0, 0},
    /* 50 */ {0, 1, 1, 1, C, kOff, 0, 0, 0, 0},
};

// Nibble of a custom blend mode to blend factor; 14 and 15 give 0.
u32 nibble_factor(u32 nibble) { return nibble <= 13 ? (nibble == 0 ? u32(D3DBLEND_ZERO) : nibble) : 0; }

}  // namespace

void Sys3d::apply_blend_mode() {
    const u32 mode = pending.blend_mode;
    // The glow pass is compared too, because pass 2 replaces the states of some modes: entering or
    // leaving it has to issue them again for the same blend mode.
    if (mode == current.blend_mode && pending.glow_pass == current.glow_pass) return;
    // Only mode 48 changes the blend operation and no other row sets it back, so it is restored on
    // the way out.
    if (current.blend_mode == 48) set_blendop(D3DBLENDOP_ADD);

    if (pending.glow_pass == 2) {
        // In glow pass 2 these modes are added onto the target, depth tested but without writing
        // depth. Other modes issue nothing here.
        if (is_one_of(mode, {0, 1, 10, 11, 12, 14, 15, 19, 20, 21, 43})) {
            set_lighting(0);
            set_zenable(1);
            set_zwriteenable(0);
            set_addressu(0, D3DTADDRESS_WRAP);
            set_addressv(0, D3DTADDRESS_WRAP);
            set_alphablendenable(1);
            set_srcblend(D3DBLEND_ONE);
            set_destblend(D3DBLEND_ONE);
            set_separatealphablendenable(0);
            set_alphatestenable(0);
            set_localviewer(0);
            set_specularenable(0);
        }
    } else if (mode < 0x10000) {
        // Modes from 51 up to 0xFFFF have no row: they issue nothing but are still recorded as
        // applied.
        if (mode < 51) {
            const BlendRow& row = blend_rows[mode];
            if (row.lighting != kDash) set_lighting(static_cast<u32>(row.lighting));
            if (row.ztest != kDash) set_zenable(static_cast<u32>(row.ztest));
            if (row.zwrite != kDash) set_zwriteenable(static_cast<u32>(row.zwrite));
            for (i32 stage = 0; stage < row.address_stages; ++stage) {
                set_addressu(stage, row.address);
                set_addressv(stage, row.address);
            }
            switch (row.blend) {
            case kOff: set_alphablendenable(0); break;
            case kOffKeepFactors:
                set_alphablendenable(0);
                set_srcblend(row.src);
                set_destblend(row.dst);
                break;
            case kOn:
                set_alphablendenable(1);
                set_srcblend(row.src);
                set_destblend(row.dst);
                break;
            case kOnlyWithoutColorWrite:
                if (!(caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE)) {
                    set_alphablendenable(1);
                    set_srcblend(row.src);
                    set_destblend(row.dst);
                }
                break;
            default: break;
            }
            if (mode == 20 || mode == 21) set_stencilenable(0);
            if (mode == 48) set_blendop(D3DBLENDOP_MAX);
            if (row.alpha_test != kDash) set_alphatestenable(static_cast<u32>(row.alpha_test));
            if (row.specular != kDash) {
                set_localviewer(static_cast<u32>(row.specular));
                set_specularenable(static_cast<u32>(row.specular));
            }
        }
    } else if ((mode >> 16) == 1) {
        set_lighting(0);
        set_zenable(1);
        set_zwriteenable(0);
        set_alphablendenable(1);
        // The low nibble is the source factor and the next one the target factor, numbered as in
        // D3DBLEND: 0x10065 gives 5, source alpha, and 6, inverse source alpha. Nibbles 0 and 1
        // both mean zero.
        set_srcblend(nibble_factor(mode & 0xF));
        set_destblend(nibble_factor((mode >> 4) & 0xF));
        set_alphatestenable(0);
        set_localviewer(0);
        set_specularenable(0);
    } else if ((mode >> 16) == 2) {
        // A texture-operation word (colour op | 0x20000 | alpha op << 4), as
        // the walls' caps and faded walls give it: it names how colour and
        // alpha are taken, but no lighting and no blend factors, so the
        // surface is drawn as the plain opaque mode draws: lit by its
        // material colour, depth tested and written, unblended. Left alone,
        // it kept whatever the material before it had set.
        set_lighting(1);
        set_zenable(1);
        set_zwriteenable(1);
        set_alphablendenable(0);
        set_alphatestenable(0);
        set_localviewer(0);
        set_specularenable(0);
    }
    current.blend_mode = mode;
}

// ---------------------------------------------------------------------------
// Filter preset and raster word

void Sys3d::apply_filter_preset() {
    if (pending.filter_preset == current.filter_preset) return;
    // A preset outside the table issues nothing, yet it is recorded below and so not tried again.
    if (pending.filter_preset < static_cast<u32>(kFilterPresets)) {
        // At least 2 stages are set, even on a device reporting 1, and at most the kStages the
        // table is read for.
        u32 stages = caps.MaxSimultaneousTextures > 2 ? caps.MaxSimultaneousTextures : 2;
        if (stages > static_cast<u32>(kStages)) stages = kStages;
        for (u32 stage = 0; stage < stages; ++stage)
            apply_filter_block(static_cast<i32>(stage), filter_presets[stage][pending.filter_preset]);
    }
    current.filter_preset = pending.filter_preset;
}

// Mirrored geometry has its winding reversed, so cases 0 and 1 swap directions. Case 2 culls
// nothing either way, and other values leave the cull mode alone.
void Sys3d::issue_cull(u32 cull_bits) {
    switch (cull_bits) {
    case 0: set_cullmode(mirrored ? D3DCULL_CCW : D3DCULL_CW); break;
    case 1: set_cullmode(mirrored ? D3DCULL_CW : D3DCULL_CCW); break;
    case 2: set_cullmode(D3DCULL_NONE); break;
    default: break;
    }
}

void Sys3d::apply_raster_word() {
    // Four nibbles, lowest first: cull, depth bias level, alpha reference and ambient source.
    // Unmirrored, 0x1130 gives clockwise culling, level 3, reference 4 and the first vertex
    // colour.
    const u32 word = pending.raster_word;
    if (word == current.raster_word) return;
    issue_cull(word & 0xF);
    // Levels above 8 are used by no material; they leave the bias alone.
    u32 level = (word >> 4) & 0xF;
    // Render states carry 32-bit integers, so the float is passed as its bit pattern. Level 3
    // gives -0.00003, which pulls the surface towards the viewer; level 0 removes the bias.
    if (level <= 8) set_depthbias(float_state_bits(static_cast<float>(-0.00001 * level)));
    switch ((word >> 8) & 0xF) {
    case 0: set_alpharef(128); break;
    case 1: set_alpharef(4); break;
    default: break;
    }
    switch ((word >> 12) & 0xF) {
    case 0: set_ambientmaterialsource(D3DMCS_MATERIAL); break;
    case 1: set_ambientmaterialsource(D3DMCS_COLOR1); break;
    case 2: set_ambientmaterialsource(D3DMCS_COLOR2); break;
    default: break;
    }
    current.raster_word = word;
}
